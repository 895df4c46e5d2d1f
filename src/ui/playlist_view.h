#pragma once
// PlaylistView: the QListView that shows List1.
//
// The form's ListBox is the model and holds the selection that commands use.
// This view mirrors it: the user's selection changes go into the ListBox and
// then to the form as List1's Click; changes the program makes come back
// through ListBox::selectionReset and rebuild the view's selection. Mouse
// moves, right-button releases and focus are passed to the form's List1
// events, and the form can ask which entry is under a point. Keys go to the
// form's List1_KeyDown first; those it takes go no further. The right
// button never changes the selection: the pop-up menu acts on it.

#include <QListView>

class frmMain;

class PlaylistView : public QListView
{
    Q_OBJECT
public:
    PlaylistView(frmMain &form, QWidget *parent = nullptr);

    // Where a pop-up menu opened from the keyboard goes, in screen
    // coordinates: under the current entry when it is in view, else at the
    // list's top-left corner.
    QPoint CurrentEntryPoint() const;

protected:
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OnUserSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void RebuildSelection();
    void SyncState();

    frmMain &m_form;
    bool m_applyingModelSelection = false;
};
