#pragma once
// FakeDialogBackend: records every dialog request and answers from a script,
// one queue per kind of dialog. A dialog whose queue is empty, or whose next
// answer is std::nullopt, is cancelled. FailNext() makes the next dialog of
// any kind throw, as a dialog that cannot be shown.

#include "services/dialog_backend.h"

#include <deque>
#include <optional>
#include <vector>

class FakeDialogBackend : public DialogBackend
{
public:
    std::optional<QStringList> ChooseFilesToOpen(const FileDialogRequest &request) override;
    std::optional<QString> ChooseFileToSave(const FileDialogRequest &request) override;
    std::optional<RgbColor> ChooseColor(const ColorDialogRequest &request) override;
    std::optional<FontChoice> ChooseFont(const FontChoice &initial) override;
    std::optional<PrintChoice> ChoosePrinter(const PrintDialogRequest &request) override;

    void AnswerOpen(std::optional<QStringList> files) { m_open.push_back(std::move(files)); }
    void AnswerSave(std::optional<QString> file) { m_save.push_back(std::move(file)); }
    void AnswerColor(std::optional<RgbColor> color) { m_color.push_back(color); }
    void AnswerFont(std::optional<FontChoice> font) { m_font.push_back(std::move(font)); }
    void AnswerPrinter(std::optional<PrintChoice> choice) { m_printer.push_back(choice); }
    void FailNext() { m_failNext = true; }

    const std::vector<FileDialogRequest> &OpenRequests() const { return m_openRequests; }
    const std::vector<FileDialogRequest> &SaveRequests() const { return m_saveRequests; }
    const std::vector<ColorDialogRequest> &ColorRequests() const { return m_colorRequests; }
    const std::vector<FontChoice> &FontRequests() const { return m_fontRequests; }
    const std::vector<PrintDialogRequest> &PrinterRequests() const { return m_printerRequests; }

private:
    void ThrowIfFailing();

    std::deque<std::optional<QStringList>> m_open;
    std::deque<std::optional<QString>> m_save;
    std::deque<std::optional<RgbColor>> m_color;
    std::deque<std::optional<FontChoice>> m_font;
    std::deque<std::optional<PrintChoice>> m_printer;
    bool m_failNext = false;

    std::vector<FileDialogRequest> m_openRequests;
    std::vector<FileDialogRequest> m_saveRequests;
    std::vector<ColorDialogRequest> m_colorRequests;
    std::vector<FontChoice> m_fontRequests;
    std::vector<PrintDialogRequest> m_printerRequests;
};
