#include "app/disclaimer.h"

#include "app/mod_application.h"

#include <array>

namespace {

constexpr int EscapeKey = 27;

} // namespace

Disclaimer::Disclaimer(QObject *parent)
    : Form(QStringLiteral("Disclaimer"), parent),
      Command1(QStringLiteral("Command1"), QStringLiteral("OK"), [this] { UnloadForm(); })
{
    SetCaption(QStringLiteral("Disclaimer:"));
    SetSize(312, 237);
}

void Disclaimer::Load()
{
    if (IsLoaded())
        return;
    MarkLoaded();
    modApplication::AnnounceLoaded(*this);
}

QString Disclaimer::Text()
{
    // Broken by hand to fit the box's width; the quotes stay written as
    // entities, which the box shows as they are.
    static constexpr std::array<const char *, 27> lines{{
        "DISCLAIMER:",
        "********************************************",
        "",
        "Every effort has been made to make this product",
        "harmless to your computer. The notice below",
        "protects Quillmont in the unlikely event that",
        "something goes wrong: computers differ so widely",
        "in their configurations that the results can",
        "sometimes be surprising. This program has been",
        "tested and proven safe and effective on most",
        "systems.",
        "",
        "THIS PROGRAM IS PROVIDED &quot;AS-IS&quot;,",
        "WITHOUT WARRANTIES OF ANY KIND, EXPRESS OR",
        "IMPLIED, AS TO THE PROGRAM ITSELF OR TO ANY",
        "MEDIUM IT MAY BE ON. THERE IS NO REMEDY FOR ANY",
        "INDIRECT, CONSEQUENTIAL, PUNITIVE OR INCIDENTAL",
        "DAMAGES ARISING FROM IT, INCLUDING THOSE FROM",
        "NEGLIGENCE, STRICT LIABILITY, OR BREACH OF",
        "WARRANTY OR CONTRACT, EVEN AFTER NOTICE OF THE",
        "POSSIBILITY OF SUCH DAMAGES.",
        "",
        "These programs and the files that come with them",
        "may not be altered in any way without the",
        "author's permission. Reselling them or",
        "distributing them commercially is forbidden",
        "unless the author has explicitly permitted it.",
    }};
    QString text;
    for (const char *line : lines)
        text += QLatin1String(line) + QStringLiteral("\r\n");
    return text;
}

void Disclaimer::Form_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    if (KeyCode == EscapeKey)
        UnloadForm();
}
