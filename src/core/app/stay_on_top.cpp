#include "app/stay_on_top.h"

#include "app/form.h"

namespace StayOnTopBas {

void StayOnTop(Form &window)
{
    window.SetTopMost(true);
}

void NotOnTop(Form &window)
{
    window.SetTopMost(false);
}

} // namespace StayOnTopBas
