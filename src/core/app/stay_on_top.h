#pragma once
// StayOnTopBas: keeping a window above other programs' windows, in place and
// at its size.

class Form;

namespace StayOnTopBas {
void StayOnTop(Form &window);
void NotOnTop(Form &window);
} // namespace StayOnTopBas
