#pragma once
// ListBox: the list box control behind List1 and List2.
//
// It is a Qt item model (QAbstractListModel lives in Qt Core), so a view can
// show it directly. Every bulk operation announces itself once: appending a
// whole playlist is one insertion, removing many scattered rows is one reset.
// That keeps 100,000 entries cheap for both the core and the view.
//
// The entries are kept in a CompactTexts buffer (about a third of the memory
// of a QStringList for long lists of paths); every read makes a new QString.
//
// The selection is held here, one flag per entry, and is the truth for every
// command. A view mirrors it: it reports the user's changes through
// SetSelectedRange(), and rebuilds its own selection when selectionReset()
// says the program changed it. Main thread only.

#include "playlist/compact_texts.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ListBox : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ListBox(const QString &name, QObject *parent = nullptr);

    const QString &Name() const { return m_name; }

    int ListCount() const { return static_cast<int>(m_items.size()); }
    // The entry at index; the empty text for an index out of range.
    QString List(int index) const;
    // Every entry, in order (a copy).
    QStringList Items() const { return m_items.toStringList(); }

    // Adds at index, or at the end when index is -1 or past the end.
    void AddItem(const QString &text, int index = -1);
    // Appends all texts in one step.
    void AddItems(const QStringList &texts);
    void AddItems(CompactTexts &&texts);
    // Moves the entry at `from` to index `to`, as removing it and adding it
    // again there would: it ends up unselected. Views see one move. Indexes
    // out of range are ignored.
    void MoveItem(int from, int to);
    // Removes one entry; an index out of range is ignored.
    void RemoveItem(int index);
    // Removes the entries whose indexes are given (ascending, unique), in one
    // pass; the selection of the entries that stay is kept.
    void RemoveItems(const std::vector<int> &ascendingIndexes);
    void Clear();

    // A number kept with each entry, moved and removed with it; 0 for an
    // entry that was given none. Kept only once some entry has one.
    int ItemData(int index) const;
    void SetItemData(int index, int value);

    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    // Number of selected entries.
    int SelCount() const { return m_selectedCount; }
    // Indexes of the selected entries, ascending.
    std::vector<int> SelectedIndexes() const;
    void ClearSelection();
    // A view reports the user's selection changes with this; it announces
    // nothing back, so the view is not told what it already shows.
    void SetSelectedRange(int first, int last, bool selected);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    const QString &ToolTipText() const { return m_toolTip; }
    void SetToolTipText(const QString &text);
    // Horizontal scrolling extent in pixels (0: none).
    int HorizontalExtent() const { return m_horizontalExtent; }
    void SetHorizontalExtent(int pixels);

    // The list's answer to "which entry is at this point of your client area":
    // an entry index, or -1 when the point is outside the client area or no
    // entry is there. A view installs the geometry query; without one the
    // answer is -1.
    struct Hit
    {
        int Index = -1;
    };
    using ItemFromPointFn = std::function<Hit(int x, int y)>;
    void SetItemFromPoint(ItemFromPointFn fn) { m_itemFromPoint = std::move(fn); }
    Hit ItemFromPoint(int x, int y) const;

    // QAbstractListModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    // The program changed the selection; views rebuild theirs from Selected().
    void selectionReset();
    // Enabled state, tip text or extent changed.
    void stateChanged();

private:
    QString m_name;
    CompactTexts m_items;
    std::vector<unsigned char> m_selected;
    int m_selectedCount = 0;
    // Parallel to m_items, or empty while every entry's number is 0.
    std::vector<int> m_itemData;
    bool m_enabled = true;
    QString m_toolTip;
    int m_horizontalExtent = 0;
    ItemFromPointFn m_itemFromPoint;
};
