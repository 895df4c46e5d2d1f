#include "playlist/list_box.h"

#include <algorithm>
#include <utility>

namespace {
// Above this many separate runs of removed rows, one reset is cheaper for a
// view than a removal notice per run.
constexpr int kMaxRemovalNotices = 64;
} // namespace

ListBox::ListBox(const QString &name, QObject *parent) : QAbstractListModel(parent), m_name(name)
{
    setObjectName(name);
}

QString ListBox::List(int index) const
{
    if (index < 0 || index >= ListCount())
        return QString();
    return m_items.at(index);
}

void ListBox::AddItem(const QString &text, int index)
{
    if (index < 0 || index > ListCount())
        index = ListCount();
    beginInsertRows(QModelIndex(), index, index);
    m_items.insert(index, text);
    m_selected.insert(m_selected.begin() + index, 0);
    if (!m_itemData.empty())
        m_itemData.insert(m_itemData.begin() + index, 0);
    endInsertRows();
}

void ListBox::AddItems(const QStringList &texts)
{
    AddItems(CompactTexts::fromStringList(texts));
}

void ListBox::AddItems(CompactTexts &&texts)
{
    if (texts.isEmpty())
        return;
    const int first = ListCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
    if (m_items.isEmpty())
        m_items = std::move(texts);
    else
        m_items.append(texts);
    m_selected.resize(static_cast<size_t>(m_items.size()), 0);
    if (!m_itemData.empty())
        m_itemData.resize(static_cast<size_t>(m_items.size()), 0);
    endInsertRows();
}

void ListBox::MoveItem(int from, int to)
{
    if (from < 0 || from >= ListCount() || to < 0 || to >= ListCount())
        return;
    auto &flag = m_selected[static_cast<size_t>(from)];
    if (flag) {
        flag = 0;
        --m_selectedCount;
    }
    if (from == to)
        return;
    // The destination is the row the entry goes before, counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    m_items.move(from, to);
    const auto first = m_selected.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    if (!m_itemData.empty()) {
        const auto data = m_itemData.begin();
        if (from < to)
            std::rotate(data + from, data + from + 1, data + to + 1);
        else
            std::rotate(data + to, data + from, data + from + 1);
    }
    endMoveRows();
}

void ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= ListCount())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    if (m_selected[static_cast<size_t>(index)])
        --m_selectedCount;
    m_items.removeAt(index);
    m_selected.erase(m_selected.begin() + index);
    if (!m_itemData.empty())
        m_itemData.erase(m_itemData.begin() + index);
    endRemoveRows();
}

void ListBox::RemoveItems(const std::vector<int> &ascendingIndexes)
{
    if (ascendingIndexes.empty())
        return;
    if (ascendingIndexes.size() == 1) {
        RemoveItem(ascendingIndexes.front());
        return;
    }

    // Count the runs of adjacent indexes, to choose how to tell the views.
    int runs = 1;
    for (size_t i = 1; i < ascendingIndexes.size(); ++i) {
        if (ascendingIndexes[i] != ascendingIndexes[i - 1] + 1)
            ++runs;
    }
    if (runs <= kMaxRemovalNotices) {
        // Few runs: remove each from the back, so earlier indexes stay valid.
        size_t end = ascendingIndexes.size();
        while (end > 0) {
            size_t begin = end - 1;
            while (begin > 0 && ascendingIndexes[begin - 1] + 1 == ascendingIndexes[begin])
                --begin;
            const int first = ascendingIndexes[begin];
            const int last = ascendingIndexes[end - 1];
            if (first >= 0 && last < ListCount()) {
                beginRemoveRows(QModelIndex(), first, last);
                for (int i = first; i <= last; ++i) {
                    if (m_selected[static_cast<size_t>(i)])
                        --m_selectedCount;
                }
                m_items.remove(first, last - first + 1);
                m_selected.erase(m_selected.begin() + first, m_selected.begin() + last + 1);
                if (!m_itemData.empty())
                    m_itemData.erase(m_itemData.begin() + first, m_itemData.begin() + last + 1);
                endRemoveRows();
            }
            end = begin;
        }
        return;
    }

    // Many runs: compact both arrays in one pass.
    beginResetModel();
    size_t next = 0;
    size_t kept = 0;
    int selectedCount = 0;
    for (size_t i = 0; i < m_selected.size(); ++i) {
        if (next < ascendingIndexes.size() && static_cast<size_t>(ascendingIndexes[next]) == i) {
            ++next;
            continue;
        }
        if (!m_itemData.empty())
            m_itemData[kept] = m_itemData[i];
        m_selected[kept] = m_selected[i];
        selectedCount += m_selected[kept++];
    }
    m_selected.resize(kept);
    if (!m_itemData.empty())
        m_itemData.resize(kept);
    m_items.removeIndexes(ascendingIndexes);
    m_selectedCount = selectedCount;
    endResetModel();
    Q_EMIT selectionReset();
}

void ListBox::Clear()
{
    if (m_items.isEmpty())
        return;
    beginResetModel();
    m_items.clear();
    m_selected.clear();
    m_itemData.clear();
    m_selectedCount = 0;
    endResetModel();
    Q_EMIT selectionReset();
}

int ListBox::ItemData(int index) const
{
    if (index < 0 || index >= ListCount() || m_itemData.empty())
        return 0;
    return m_itemData[static_cast<size_t>(index)];
}

void ListBox::SetItemData(int index, int value)
{
    if (index < 0 || index >= ListCount())
        return;
    if (m_itemData.empty()) {
        if (value == 0)
            return;
        m_itemData.resize(static_cast<size_t>(ListCount()), 0);
    }
    m_itemData[static_cast<size_t>(index)] = value;
}

bool ListBox::Selected(int index) const
{
    if (index < 0 || index >= ListCount())
        return false;
    return m_selected[static_cast<size_t>(index)] != 0;
}

void ListBox::SetSelected(int index, bool selected)
{
    if (index < 0 || index >= ListCount())
        return;
    auto &flag = m_selected[static_cast<size_t>(index)];
    if ((flag != 0) == selected)
        return;
    flag = selected ? 1 : 0;
    m_selectedCount += selected ? 1 : -1;
    Q_EMIT selectionReset();
}

std::vector<int> ListBox::SelectedIndexes() const
{
    std::vector<int> result;
    result.reserve(static_cast<size_t>(m_selectedCount));
    for (size_t i = 0; i < m_selected.size(); ++i) {
        if (m_selected[i])
            result.push_back(static_cast<int>(i));
    }
    return result;
}

void ListBox::ClearSelection()
{
    std::fill(m_selected.begin(), m_selected.end(), 0);
    m_selectedCount = 0;
    Q_EMIT selectionReset();
}

void ListBox::SetSelectedRange(int first, int last, bool selected)
{
    first = std::max(first, 0);
    last = std::min(last, ListCount() - 1);
    for (int i = first; i <= last; ++i) {
        auto &flag = m_selected[static_cast<size_t>(i)];
        if ((flag != 0) != selected) {
            flag = selected ? 1 : 0;
            m_selectedCount += selected ? 1 : -1;
        }
    }
}

void ListBox::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT stateChanged();
}

void ListBox::SetToolTipText(const QString &text)
{
    if (m_toolTip == text)
        return;
    m_toolTip = text;
    Q_EMIT stateChanged();
}

void ListBox::SetHorizontalExtent(int pixels)
{
    if (m_horizontalExtent == pixels)
        return;
    m_horizontalExtent = pixels;
    Q_EMIT stateChanged();
}

ListBox::Hit ListBox::ItemFromPoint(int x, int y) const
{
    if (!m_itemFromPoint)
        return {};
    return m_itemFromPoint(x, y);
}

int ListBox::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ListCount();
}

QVariant ListBox::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= ListCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_items.at(index.row());
    // The tip is the list's own: the entry under the pointer, kept current by
    // the form as the mouse moves.
    if (role == Qt::ToolTipRole && !m_toolTip.isEmpty())
        return m_toolTip;
    return {};
}
