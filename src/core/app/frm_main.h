#pragma once
// frmMain: the player's main window as a form model.
//
// It owns every control of the window as a plain object, the playlist pair
// List1/List2, the play-run state and every handler of the window. The
// handlers are defined in the folders of the subsystems that own them: the
// editing commands in playlist/, the sequencer in playback/, tray mode and the
// window hook in desktop/, start-up, shutdown and command routing in app/.
//
// Entry points: a view calls the menu items' Click(), Toolbar1_ButtonClick(),
// Form_KeyDown() and the List1 events; the composition root calls Form_Load().
// Everything runs on the main thread; handlers may be re-entered only from
// inside a modal message box, dialog, pop-up menu or the pump's wait.

#include "app/controls.h"
#include "app/form.h"
#include "playlist/file_list_box.h"
#include "playlist/list_box.h"
#include "services/message_boxes.h"
#include "services/mixer.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class CCD;
class CListBox;
class Clock;
class CMRU;
class cSysTray;
class FileTypePublisher;
class HotKeySource;
class MciDevice;
class MediaPlayer;
class PlayerEvents;
class Pictures;
class Random;
class clsCommonDialog;
class DialogBackend;
class EventPump;
class Registry;
class SettingsStore;
class Shell;
class TrayBackend;
class WinHook;

// The services the form reaches the system through. The form owns none of
// them; each must outlive it. A null service is one the running program does
// not provide, and the steps that need it are skipped.
struct FormServices
{
    MessageBoxes *Boxes = nullptr; // required
    EventPump *Pump = nullptr;
    SettingsStore *Settings = nullptr;
    Registry *Reg = nullptr;
    DialogBackend *Dialogs = nullptr;
    Shell *ShellService = nullptr;
    MediaPlayer *Player = nullptr; // ActiveMovie1
    MciDevice *Mci = nullptr;      // the CD drive
    Mixer *MixerService = nullptr;
    Clock *ClockService = nullptr;
    Random *RandomService = nullptr;
    TrayBackend *Tray = nullptr;            // the notification area (cSysTray1)
    HotKeySource *HotKeys = nullptr;        // WinHook1: Ctrl+Alt keys from any program
    FileTypePublisher *Publisher = nullptr; // the desktop's file-type registry
    Pictures *PicturesService = nullptr;    // background pictures and text widths
};

class frmMain : public Form
{
    Q_OBJECT
public:
    explicit frmMain(const FormServices &services, QObject *parent = nullptr);
    ~frmMain() override;

    // The application title, "Cantorix".
    static QString AppTitle();
    // The text without one leading and then one trailing double quote: how a
    // path handed over on a command line or by a later start is unwrapped.
    static QString WithoutQuotes(const QString &text);

    // ---- Controls ----------------------------------------------------------
    ListBox *List1; // display names; the user's selection
    ListBox *List2; // full paths, always in step with List1
    // The folders of the .ply files whose relative entries (kept as written)
    // were read: such an entry's List2 ItemData n names EntryFolders[n - 1],
    // so that a list saved in another format names the same files.
    QStringList EntryFolders;
    Timer *Timer1; // end-of-track polling for CD items
    Toolbar *Toolbar1;
    QStringList Toolbar_ImageList; // keys of the toolbar pictures
    Slider *Slider1;               // master volume
    Label *Label1;                 // slider value
    Label *Label2;                 // status line
    int Image1Picture = 0;         // background tile picture handle; 0: none
    FileListBox File1;             // lists a dropped folder

    // ---- Menus (items are owned by the form) --------------------------------
    MenuItem *FileMenu, *EditMenu, *OptionsMenu, *HelpMenuMain, *TrayMenu, *PopMenu;
    // File
    MenuItem *NewMenu, *LoadMenu, *SaveMenu, *PlayMenu, *PauseMenu, *MuteMenu, *PrevMenu, *NextMenu,
        *ExitMenu;
    std::array<MenuItem *, 5> mnuFileMRU{};
    // Edit
    MenuItem *AddMenu, *RemoveMenu, *MoveUpMenu, *MoveDownMenu, *mnuRemoveDeadFiles, *DeselectMenu;
    // Options
    MenuItem *MinTrayMenu, *mnuRandomPlay, *LoopMenu, *SetBackImgMenu, *ClearBackImgMenu,
        *SetBackColorMenu, *mnuSendTray, *AutoLoadMenu, *VertScrollMenu, *OntopMenu;
    // Help
    MenuItem *HelpMenu, *MailMenu, *VisitMenu, *HotKeyMenu, *DisclaimerMenu, *AboutMenu;
    // Tray menu
    MenuItem *DelTrayIconMenu, *ExitTray, *SaveTray, *LoadTray, *NewTray, *HelpTrayMain, *HelpTray,
        *HotKeyTray, *MailTray, *VisitTray, *DisclaimerTray, *AboutTray, *AddTray, *PrevTray,
        *NextTray, *MuteTray, *PauseTray, *PlayTray, *RestoreTray;
    // Pop-up menu of List1
    MenuItem *NewPop, *LoadPop, *SavePop, *PlayPop, *PausePop, *MutePop, *PrevPop, *NextPop,
        *AddPop, *RemovePop, *UpPop, *DownPop, *ExitPop;

    // ---- Shared state ------------------------------------------------------
    std::unique_ptr<CMRU> mMRU; // the recent playlists; set up at start-up
    bool IsSaved = true;        // no edits since start-up, the last Save or New
    bool IsPlaying = false;     // a run is active and its item was handed to a device
    QStringList PlayQueue;      // the current run's full paths; empty when idle
    int QueueIndex = 0;         // position of the current item in PlayQueue

    // ---- Start-up and shutdown (app/startup.cpp, app/shutdown.cpp) ----------
    // The start-up sequence; arguments are the program's arguments, each
    // naming a file to open (HandedFiles).
    void Form_Load(const QStringList &arguments);
    // The same for a command line that is one path (or none).
    void Form_Load(const QString &commandLine) { Form_Load(QStringList{commandLine}); }
    // First half of closing; sets cancel to keep the window.
    void Form_QueryUnload(bool &cancel);
    // Second half; may still cancel.
    void Form_Unload(bool &cancel);
    // Every way of closing the window comes here: QueryUnload, then Unload.
    bool UnloadForm() override;

    // ---- Session end (app/session_end.cpp) ------------------------------------
    // The desktop session ends or the program was told to end (a signal).
    // mayAsk: the session manager lets the program put up boxes, and the
    // window closes as at Exit, questions and all; false when the user kept
    // it. Otherwise it closes without a box: a run is stopped, the options
    // written, the tray icon removed, and an unsaved list kept in the
    // recovery file, which becomes the last list. From then on no box is
    // shown and no setting written, so handlers that were waiting in a box
    // when this ran change nothing as they return. True once unloaded.
    bool EndSession(bool mayAsk);
    // The folder of the recovery file; empty: $XDG_STATE_HOME/cantorix, or
    // ~/.local/state/cantorix without that variable. Set before the end.
    QString RecoveryFolder;
    // The recovery file: "Recovered Playlist.ply" in that folder.
    QString RecoveryListPath() const;

    // ---- Commands and routing (app/commands.cpp) ------------------------------
    void FileMenu_Click();
    void ExitMenu_Click();
    void Toolbar1_ButtonClick(const QString &key);
    // KeyCode is a Windows virtual-key code; Shift holds Shift 1, Ctrl 2, Alt 4.
    void Form_KeyDown(int KeyCode, int Shift);

    // ---- Playlist editing (playlist/editing.cpp) ------------------------------
    void List1_Click();
    void List1_GotFocus();
    // Button: 1 left, 2 right, 4 middle (held buttons for a move); x, y in
    // pixels in the list's client area.
    void List1_MouseMove(int Button, int Shift, int x, int y);
    void List1_MouseUp(int Button, int Shift, int x, int y);
    // Keys of the playlist while it has the keyboard (Form_KeyDown has seen
    // them first): Delete removes the selected entries as Edit > Remove does,
    // while that item is enabled; the Menu key (93) and Shift+F10 open the
    // pop-up menu at the current entry. True when the key was one of these.
    bool List1_KeyDown(int KeyCode, int Shift);
    void RemoveMenu_Click();
    void MoveUpMenu_Click();
    void MoveDownMenu_Click();
    void mnuRemoveDeadFiles_Click();
    void DeselectMenu_Click();
    bool FileExists(const QString &path) const;
    bool PathExists(const QString &path) const;

    // ---- Playlist files, recent list, adding (playlist/) ---------------------
    void NewMenu_Click();
    void LoadMenu_Click();
    void SaveMenu_Click();
    void mnuFileMRU_Click(int Index);
    void AddMenu_Click();
    // Adds the paths and stream URLs of DroppedFiles (Subclassbas2) to the
    // playlist, in the drop's order: a stream URL as one entry as written, an
    // audio file as one entry, a playlist read by its reader, a folder's
    // audio files in name order. Then as EntriesArrived says.
    void Process_DROPFILES();
    // A request handed over by a later start of the player.
    void LinkExecute(const QString &CmdStr);
    // A file handed to the player (command line, later start, a remote): a
    // stream URL (StreamUrl::IsStream) is appended as one entry as written,
    // without the blanks around it; an audio file is appended as one entry,
    // as if dropped; any other file is read as a playlist. A path that names
    // no file does nothing. Then as EntriesArrived says.
    void OpenHandedFile(const QString &path);
    // Entries were appended from outside the Add dialog (countBefore entries
    // were there before): that is an edit of the list (IsSaved false) unless
    // nothing came, or one playlist file alone was read into an empty, saved
    // list, which leaves it as Open does. The commands then follow the list.
    void EntriesArrived(int countBefore, bool onePlaylistAlone);
    // The files a command line names, in order: each argument (trimmed,
    // without its quotes) that is a stream URL, as written, or that names an
    // existing file, made absolute. When no argument does but all of them
    // joined by blanks name a file, that one path: a path with blanks typed
    // without quotes.
    static QStringList HandedFiles(const QStringList &arguments);
    CListBox &ListReader() { return *m_listBox; }

    // ---- Playback (playback/) -----------------------------------------------
    std::unique_ptr<CCD> CD;  // the audio CD object, created at start-up
    int16_t CurrentTrack = 0; // the CD track of the .cda item last started
    // The CD's failure boxes shown before that item started.
    std::size_t CdFailuresBefore = 0;
    // The run's current item is a CD track (a .cda path; never a URL).
    bool CurrentItemIsCd() const;
    // A run is active: the Play/Stop toggle reads Stop. The captions are the
    // run's state; these read it under one name.
    bool RunActive() const;
    // The active run is paused: Pause reads Resume.
    bool RunPaused() const;
    void PlayMenu_Click();
    void PauseMenu_Click();
    void NextMenu_Click();
    void PrevMenu_Click();
    void PlayCurrentItem();
    void PlayNextInOrder();
    void PlayNextRandom();
    // The media player's notices: (2, 0) is the end of a file.
    void ActiveMovie1_PlayStateChange(int OldState, int NewState);
    void ActiveMovie1_Error(const QString &reason);
    // The playing stream's title changed: the tray tip and the media
    // controls follow.
    void ActiveMovie1_TagsChanged();
    // Every 500 ms while a CD item plays: has the disc moved on a track?
    void Timer1_Timer();
    void MuteMenu_Click();
    // The slider moved (by the user or by the program).
    void Slider1_Change();
    // The master volume was changed elsewhere (another program, the volume
    // keys, a new default output): the slider and Label1 follow it without
    // writing it. While muted, a 0 changes nothing (the slider keeps the level
    // Un-Mute brings back) and any other value is the sound turned on again.
    void MixerVolumeChanged(uint32_t value);

    // ---- Look and options (app/options.cpp) ----------------------------------
    void mnuRandomPlay_Click();
    void LoopMenu_Click();
    void AutoLoadMenu_Click();
    void SetBackImgMenu_Click();
    void ClearBackImgMenu_Click();
    void SetBackColorMenu_Click();
    void VertScrollMenu_Click();
    void OntopMenu_Click();
    void SetListExtent();
    // The folder of the default background picture, "background.jpg": the
    // program's folder when empty. Set it before Form_Load to move it.
    QString BackgroundFolder;
    // Where start-up writes the default background picture; empty when the
    // folder is not known (no application object to ask).
    QString DefaultBackgroundPath() const;
    // Makes handle the background tile (0: none), releasing the one before,
    // and has the views repaint the window.
    void SetImage1Picture(int handle);

    // ---- Help (app/help.cpp) -------------------------------------------------
    void HelpMenu_Click();
    void MailMenu_Click();
    void VisitMenu_Click();
    void AboutMenu_Click();
    void DisclaimerMenu_Click();

    // ---- Desktop (desktop/) --------------------------------------------------
    void MinTrayMenu_Click();
    void RestoreTray_Click();
    void DelTrayIconMenu_Click();
    void mnuSendTray_Click();
    void HotKeyMenu_Click();
    // The tray icon control and its events (desktop/tray_mode.cpp).
    std::unique_ptr<cSysTray> cSysTray1;
    void cSysTray1_MouseMove(int Id);
    void cSysTray1_MouseDown(int Button, int Id);
    void cSysTray1_MouseDblClick(int Button, int Id);
    // The tray menu opens: the pop-up at the pointer, or the copy a
    // notification host shows by itself. Seek Previous/Next follow the run.
    void TrayMenu_Click();
    // The hot-key hook: watches from the form's creation to its unloading.
    std::unique_ptr<WinHook> WinHook1;
    // A hot key reported by WinHook1: its virtual-key code (desktop/hot_keys.cpp).
    void WinHook1_HotKey(int KeyCode);
    // Whether a notification area is there to hold the icon; without one the
    // window is never hidden, since nothing could bring it back.
    bool TrayHostAvailable() const;

    // ---- Remote commands (desktop/remote_commands.cpp) -----------------------
    // Starts a run on entry Index alone, for a remote that chose that entry:
    // the entry is selected alone and the Play command's question about the
    // selection gets "the selected file only" without a box. Nothing while a
    // run is active or when there is no such entry.
    void PlayEntryAlone(int Index);

Q_SIGNALS:
    // Asks the view to show a pop-up menu at the mouse pointer; returns when
    // the menu has closed (the view runs it modally).
    void popupMenuRequested(MenuItem *menu);
    // The same for the keyboard: the menu shows at the list's current entry.
    void popupMenuAtCurrentEntryRequested(MenuItem *menu);
    // The playing stream has a new now-playing title.
    void nowPlayingChanged();

private:
    void BuildMenus();
    void BuildFileMenu();
    void BuildEditMenu();
    void BuildOptionsMenu();
    void BuildHelpMenu();
    void BuildTrayMenu();
    void BuildPopMenu();
    void BuildControls();
    MenuItem *NewItem(MenuItem *menu, const QString &name, const QString &caption,
                      const QString &shortcut = QString());
    MenuItem *NewSeparator(MenuItem *menu);
    // Tray and pop-up items only pass the click on to their menu-bar twin.
    void Forward(MenuItem *from, MenuItem *to);
    // Readies the playlist's pop-up menu (the seek items only while playing).
    void PreparePopMenu();

    // Start-up steps, in order (app/startup.cpp and the owners' folders).
    void ReadOnTopSetting();
    void ReadLoopSetting();
    void ReadHorizontalScrollSetting();
    void ReadAutoLoadSetting();
    void ReadRandomizeSetting();
    void WriteDefaultBackground();
    void ReadBackgroundImageSetting();
    void ReadBackgroundColorSetting();
    void ReadMinTraySetting();
    void RewriteMenuCaptions();
    void CreateCD();
    void SetUpToolbar();
    void SetUpRecentList();
    void ApplyMinimumSize();
    void InstallMessageHook();
    void OpenMixer();
    // Puts the mixer's value on the slider without writing it back.
    void ShowMixerVolume(uint32_t value);
    void DisableSeekItems();
    void RegisterPlaylistType();
    void AutoLoadLastList();
    void LoadCommandLineFiles(const QStringList &arguments);
    void ApplyStartupListExtent();

    // Shutdown steps (app/shutdown.cpp and the owners' folders).
    // Ends the run for good as the window goes: no later callback of it
    // acts, the CD timer stops, the devices go quiet.
    void EndRunForClose();
    void UnhookMainWindow();
    void StopAcceptingDrops();
    void WriteOptionsAtExit();
    void AskToSaveAtExit(bool &cancel);
    void CloseCDAtExit();
    // The last steps of every way the window goes (Exit, the session's
    // end): the CD drive closed, the tray icon and the other windows gone,
    // the hot keys let go, the form unloaded.
    void CloseForGood();
    void WriteBackgroundImageAtExit();
    void KeepUnsavedListForRecovery();

    // Save's dialog and writing (playlist/playlist_files.cpp); the question
    // at Exit keeps the window when the writing failed.
    enum class SaveOutcome
    {
        Saved,
        Cancelled, // the dialog chose no file
        Failed,    // the file could not be written; the user was told
    };
    SaveOutcome SaveList();

public:
    // The settings store in section "Settings"; without a store a read gives
    // the default and a write does nothing.
    QString ReadSetting(const QString &application, const QString &key,
                        const QString &Default) const;
    void WriteSetting(const QString &application, const QString &key, const QString &text);
    // A new dialog object over the form's dialog service.
    std::unique_ptr<clsCommonDialog> NewDialog() const;
    clsCommonDialog &PlaylistDialog();
    // Asks the two "before continuing" save questions of Open and the recent list.
    void AskToSaveBeforeContinuing();
    // Shows a message box with the application title as its caption.
    MsgResult MsgBox(const QString &text, MsgIcon icon = MsgIcon::None,
                     MsgButtons buttons = MsgButtons::Ok, int defaultButton = 0,
                     bool foreground = false);
    MessageBoxes &Boxes() const { return *m_services.Boxes; }
    const FormServices &Services() const { return m_services; }

private:
    FormServices m_services;
    std::unique_ptr<CListBox> m_listBox;
    // The dialog object New, Open and Save share, and the one Select
    // Background Image keeps; each is created on first use.
    std::unique_ptr<clsCommonDialog> m_playlistDialog;
    std::unique_ptr<clsCommonDialog> m_backgroundDialog;
    bool m_unloading = false;
    bool m_runStoppedByClosing = false;
    // The session ended without asking (EndSession): boxes and settings are off.
    bool m_sessionEnded = false;
    std::unique_ptr<PlayerEvents> m_playerEvents;
    // Registered with the mixer once its volume control was found.
    std::unique_ptr<Mixer::Listener> m_mixerEvents;

    // The sequencer's own steps (playback/sequencer.cpp).
    // Which entries a run plays when some are selected; with none selected
    // it plays the whole list whatever is chosen.
    enum class RunSelection
    {
        Ask,
        SelectedOnly,
        WholeList,
    };
    // The start half of Play: a run over the list or its selection.
    void StartRun(RunSelection selection);
    // Play's question about a selection of selectedCount entries.
    RunSelection AskRunSelection(int selectedCount);
    int RandomPosition() const;
    int SeekPosition(int step) const;
    void Seek(int step);
    void SetStatusLine();
    void PlayFailed(const QString &reason);
    // What follows a failed item's box: the run stops, the window shows.
    void EndFailedRun();
    void WaitBeforeMediaItem();
    void SetPlayCaptions(const QString &caption);
    void ResetPauseCaptions();
    // PlayCurrentItem, then the status line; false when run is no longer
    // the current run afterwards (stopped, restarted or closed meanwhile).
    bool StartCurrentItem(int run);
    // The item a skip moves to: the next in order (wrapping only with
    // Loop) or a random one among those not tried; -1 when there is none.
    int NextUntried(const QList<bool> &tried) const;
    // Moves on at every start and stop of a run (see sequencer.cpp).
    int m_runNumber = 0;
    // Set while the slider shows the mixer's volume (at start-up, or as it
    // changed elsewhere): nothing is written back.
    bool m_showingMixerVolume = false;

    // Tray mode (desktop/tray_mode.cpp).
    void SetUpTray();
    // The icon's tip for the current run: the title, and the playing file.
    QString TrayTipNow() const;
    // The tip of a window in the tray: the title, the current item, and a
    // playing station's title.
    QString QueueTipText() const;
    // Keeps a shown icon's tip current; trays ask no one before showing it.
    void RenewTrayTip();
};
