#include "playlist_view.h"

#include "app/frm_main.h"
#include "key_codes.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

int ButtonBits(Qt::MouseButtons buttons)
{
    int bits = 0;
    if (buttons.testFlag(Qt::LeftButton))
        bits |= 1;
    if (buttons.testFlag(Qt::RightButton))
        bits |= 2;
    if (buttons.testFlag(Qt::MiddleButton))
        bits |= 4;
    return bits;
}

int ShiftBits(Qt::KeyboardModifiers mods)
{
    int bits = 0;
    if (mods.testFlag(Qt::ShiftModifier))
        bits |= 1;
    if (mods.testFlag(Qt::ControlModifier))
        bits |= 2;
    if (mods.testFlag(Qt::AltModifier))
        bits |= 4;
    return bits;
}

} // namespace

PlaylistView::PlaylistView(frmMain &form, QWidget *parent) : QListView(parent), m_form(form)
{
    setObjectName(QStringLiteral("List1"));
    setAccessibleName(QStringLiteral("Playlist"));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setModel(form.List1);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PlaylistView::OnUserSelectionChanged);
    connect(form.List1, &ListBox::selectionReset, this, &PlaylistView::RebuildSelection);
    connect(form.List1, &ListBox::stateChanged, this, &PlaylistView::SyncState);

    // A point below the last entry but inside the list answers with the last
    // entry, as a list box does.
    form.List1->SetItemFromPoint([this](int x, int y) {
        ListBox::Hit hit;
        const QPoint point(x, y);
        if (!viewport()->rect().contains(point))
            return hit;
        const QModelIndex index = indexAt(point);
        if (index.isValid())
            hit.Index = index.row();
        else if (model()->rowCount() > 0)
            hit.Index = model()->rowCount() - 1;
        return hit;
    });
    SyncState();
}

void PlaylistView::OnUserSelectionChanged(const QItemSelection &selected,
                                          const QItemSelection &deselected)
{
    if (m_applyingModelSelection)
        return;
    for (const QItemSelectionRange &range : deselected)
        m_form.List1->SetSelectedRange(range.top(), range.bottom(), false);
    for (const QItemSelectionRange &range : selected)
        m_form.List1->SetSelectedRange(range.top(), range.bottom(), true);
    m_form.List1_Click();
}

void PlaylistView::RebuildSelection()
{
    // One selection built from the runs of selected entries, applied at once.
    const ListBox &list = *m_form.List1;
    QItemSelection selection;
    const int count = list.ListCount();
    for (int i = 0; i < count;) {
        if (!list.Selected(i)) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < count && list.Selected(last + 1))
            ++last;
        selection.select(list.index(i), list.index(last));
        i = last + 1;
    }
    m_applyingModelSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // Keep the keyboard's place at the selected entry, as the list box does.
    if (!selection.isEmpty()) {
        const QModelIndex current = selection.first().topLeft();
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        scrollTo(current);
    }
    m_applyingModelSelection = false;
}

void PlaylistView::SyncState()
{
    setEnabled(m_form.List1->Enabled());
    // An extent wider than the empty list's 20 pixels is the option "Show
    // Horizontal Scrollbars": a bar then comes whenever an entry is wider
    // than the list, as the extent (the widest entry plus 20) asks.
    setHorizontalScrollBarPolicy(m_form.List1->HorizontalExtent() > 20 ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
}

bool PlaylistView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        m_form.List1_MouseMove(ButtonBits(mouse->buttons()), ShiftBits(mouse->modifiers()), pos.x(),
                               pos.y());
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The right button leaves the selection as it is: the pop-up menu
        // it opens acts on the entries the user chose, not on the one
        // clicked (Qt's views would select that one).
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            event->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        // The view saw no right press, so it gets no right release either.
        bool handled = true;
        if (mouse->button() != Qt::RightButton)
            handled = QListView::viewportEvent(event);
        m_form.List1_MouseUp(ButtonBits(mouse->button()), ShiftBits(mouse->modifiers()), pos.x(),
                             pos.y());
        return handled;
    }
    case QEvent::Leave:
        // The pointer left the client area: no entry is under it.
        m_form.List1_MouseMove(0, 0, -1, -1);
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void PlaylistView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    m_form.List1_GotFocus();
}

void PlaylistView::keyPressEvent(QKeyEvent *event)
{
    const int code = KeyCodes::VirtualKey(*event);
    if (code != 0 && m_form.List1_KeyDown(code, KeyCodes::ShiftState(*event))) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

QPoint PlaylistView::CurrentEntryPoint() const
{
    const QRect entry = visualRect(currentIndex());
    if (entry.isValid() && viewport()->rect().intersects(entry))
        return viewport()->mapToGlobal(entry.bottomLeft() + QPoint(entry.height() / 2, 0));
    return viewport()->mapToGlobal(QPoint(0, 0));
}
