#include "fake_dialog_backend.h"

#include <stdexcept>

namespace {

template <typename T> std::optional<T> Next(std::deque<std::optional<T>> &script)
{
    std::optional<T> answer;
    if (!script.empty()) {
        answer.swap(script.front());
        script.pop_front();
    }
    return answer;
}

} // namespace

void FakeDialogBackend::ThrowIfFailing()
{
    if (m_failNext) {
        m_failNext = false;
        throw std::runtime_error("scripted dialog failure");
    }
}

std::optional<QStringList> FakeDialogBackend::ChooseFilesToOpen(const FileDialogRequest &request)
{
    m_openRequests.push_back(request);
    ThrowIfFailing();
    return Next(m_open);
}

std::optional<QString> FakeDialogBackend::ChooseFileToSave(const FileDialogRequest &request)
{
    m_saveRequests.push_back(request);
    ThrowIfFailing();
    return Next(m_save);
}

std::optional<RgbColor> FakeDialogBackend::ChooseColor(const ColorDialogRequest &request)
{
    m_colorRequests.push_back(request);
    ThrowIfFailing();
    return Next(m_color);
}

std::optional<FontChoice> FakeDialogBackend::ChooseFont(const FontChoice &initial)
{
    m_fontRequests.push_back(initial);
    ThrowIfFailing();
    return Next(m_font);
}

std::optional<PrintChoice> FakeDialogBackend::ChoosePrinter(const PrintDialogRequest &request)
{
    m_printerRequests.push_back(request);
    ThrowIfFailing();
    return Next(m_printer);
}
