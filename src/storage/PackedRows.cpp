/*
 * Stores a read's cells compactly. Each cell is a type tag plus a 64-bit word, kept in blocks of
 * CellBlock. Short UTF-8 texts live in shared character blocks, addressed by a block, offset and
 * size packed into that word. Anything else goes to a side list of QVariants indexed by the word,
 * and value() reverses each encoding.
 */
#include "storage/PackedRows.h"

#include <QDate>
#include <algorithm>
#include <cstring>

void PackedRows::appendUtf8(const char* text, size_t size)
{
    // Zero works as the empty marker because any stored text has a nonzero size in its low bits.
    if (size == 0) // an empty text takes no room and names no block
        return append(Type::Text, 0);
    // Longer texts would not fit the size field that value() masks with MaxTextSize, so they are
    // kept whole as a QString.
    if (size > MaxTextSize) {
        append(Type::Other, qint64(m_other.size()));
        m_other.push_back(QString::fromUtf8(text, qsizetype(size)));
        return;
    }
    if (m_textUsed + size > m_textBlockSize) {
        // Blocks double up to TextBlock, so that a read of a row or two takes little memory; a
        // text longer than a block gets one of its own.
        m_textBlockSize = std::max(size, m_texts.empty() ? FirstTextBlock : std::min(TextBlock, 2 * m_textBlockSize));
        m_texts.push_back(std::make_unique_for_overwrite<char[]>(m_textBlockSize));
        m_textUsed = 0;
    }
    const size_t offset = m_textUsed;
    append(Type::Text, qint64(m_texts.size() - 1) << BlockShift | qint64(offset) << OffsetShift | qint64(size));
    std::memcpy(m_texts.back().get() + offset, text, size);
    m_textUsed = offset + size;
}

void PackedRows::appendDouble(double value)
{
    // memcpy copies the bits without breaking aliasing rules, and value() copies them back the
    // same way.
    qint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    append(Type::Double, bits);
}

void PackedRows::append(const QVariant& value)
{
    if (value.isNull())
        return appendNull();
    const void* data = value.constData();
    switch (value.typeId()) {
    case QMetaType::Int:
        return append(Type::Int, *static_cast<const int*>(data));
    case QMetaType::LongLong:
        return appendInteger(*static_cast<const qlonglong*>(data));
    case QMetaType::Double:
        return appendDouble(*static_cast<const double*>(data));
    case QMetaType::Bool:
        return append(Type::Bool, *static_cast<const bool*>(data) ? 1 : 0);
    case QMetaType::QDate:
        // Dates are kept as their Julian day number.
        return append(Type::Date, static_cast<const QDate*>(data)->toJulianDay());
    case QMetaType::QString: {
        const QByteArray text = static_cast<const QString*>(data)->toUtf8();
        return appendUtf8(text.constData(), size_t(text.size()));
    }
    default:
        append(Type::Other, qint64(m_other.size()));
        m_other.push_back(value);
    }
}

QVariant PackedRows::value(int row, int column) const
{
    // Cells lie row by row: with a width of 5, row 2, column 3 is cell 13, in block 13 / CellBlock
    // at slot 13 % CellBlock.
    const size_t index = size_t(row) * size_t(m_width) + size_t(column);
    const Cells& cells = *m_cells[index / CellBlock];
    const qint64 data = cells.data[index % CellBlock];
    switch (cells.type[index % CellBlock]) {
    case Type::Null:
        return {};
    case Type::Int:
        return int(data);
    case Type::LongLong:
        return qlonglong(data);
    case Type::Double: {
        double number;
        std::memcpy(&number, &data, sizeof number);
        return number;
    }
    case Type::Bool:
        return data != 0;
    case Type::Date:
        return QDate::fromJulianDay(data);
    case Type::Text: {
        if (data == 0)
            return QStringLiteral("");
        const char* block = m_texts[size_t(data >> BlockShift)].get();
        const qint64 offset = (data >> OffsetShift) & 0xFFFF;
        return QString::fromUtf8(block + offset, data & qint64(MaxTextSize));
    }
    case Type::Other:
        return m_other[size_t(data)];
    }
    return {};
}
