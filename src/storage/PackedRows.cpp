#include "storage/PackedRows.h"

#include <QDate>
#include <cstring>

void PackedRows::appendText(const QString& text, Cell& cell)
{
    const size_t size = size_t(text.size());
    if (size == 0) { // an empty text takes no room and names no block
        cell = {Type::Text, 0, 0};
        return;
    }
    if (m_textUsed + size > TextBlock) {
        m_texts.push_back(std::make_unique_for_overwrite<char16_t[]>(std::max(size, TextBlock)));
        m_textUsed = 0;
    }
    // The block number in the high half of data, the offset in the low half.
    cell = {Type::Text, quint32(size), qint64((m_texts.size() - 1) << 32 | m_textUsed)};
    std::memcpy(m_texts.back().get() + m_textUsed, text.utf16(), size * sizeof(char16_t));
    m_textUsed += size;
}

void PackedRows::append(const QVariant& value)
{
    if (m_count % CellBlock == 0)
        m_cells.push_back(std::make_unique_for_overwrite<Cell[]>(CellBlock));
    Cell& cell = m_cells.back()[m_count % CellBlock];
    ++m_count;
    cell = {Type::Null, 0, 0};
    if (value.isNull())
        return;
    const void* data = value.constData();
    switch (value.typeId()) {
    case QMetaType::Int:
        cell = {Type::Int, 0, *static_cast<const int*>(data)};
        break;
    case QMetaType::LongLong:
        cell = {Type::LongLong, 0, *static_cast<const qlonglong*>(data)};
        break;
    case QMetaType::Double:
        cell.type = Type::Double;
        std::memcpy(&cell.data, data, sizeof(double));
        break;
    case QMetaType::Bool:
        cell = {Type::Bool, 0, *static_cast<const bool*>(data) ? 1 : 0};
        break;
    case QMetaType::QDate:
        cell = {Type::Date, 0, static_cast<const QDate*>(data)->toJulianDay()};
        break;
    case QMetaType::QString:
        appendText(*static_cast<const QString*>(data), cell);
        break;
    default:
        cell = {Type::Other, 0, qint64(m_other.size())};
        m_other.push_back(value);
    }
}

QVariant PackedRows::value(int row, int column) const
{
    const size_t index = size_t(row) * size_t(m_width) + size_t(column);
    const Cell& cell = m_cells[index / CellBlock][index % CellBlock];
    switch (cell.type) {
    case Type::Null:
        return {};
    case Type::Int:
        return int(cell.data);
    case Type::LongLong:
        return qlonglong(cell.data);
    case Type::Double: {
        double number;
        std::memcpy(&number, &cell.data, sizeof number);
        return number;
    }
    case Type::Bool:
        return cell.data != 0;
    case Type::Date:
        return QDate::fromJulianDay(cell.data);
    case Type::Text: {
        if (cell.size == 0)
            return QStringLiteral("");
        const char16_t* block = m_texts[size_t(cell.data >> 32)].get();
        return QString(reinterpret_cast<const QChar*>(block + (cell.data & 0xFFFFFFFF)), qsizetype(cell.size));
    }
    case Type::Other:
        return m_other[size_t(cell.data)];
    }
    return {};
}
