#include "storage/PackedRows.h"

#include <QDate>
#include <cstring>

void PackedRows::append(const QVariant& value)
{
    Cell cell{Type::Null, 0, 0};
    if (!value.isNull()) {
        switch (value.metaType().id()) {
        case QMetaType::Int:
            cell = {Type::Int, 0, value.toInt()};
            break;
        case QMetaType::LongLong:
            cell = {Type::LongLong, 0, value.toLongLong()};
            break;
        case QMetaType::Double: {
            const double number = value.toDouble();
            cell.type = Type::Double;
            std::memcpy(&cell.data, &number, sizeof number);
            break;
        }
        case QMetaType::Bool:
            cell = {Type::Bool, 0, value.toBool() ? 1 : 0};
            break;
        case QMetaType::QDate:
            cell = {Type::Date, 0, value.toDate().toJulianDay()};
            break;
        case QMetaType::QString: {
            const QString& text = *static_cast<const QString*>(value.constData());
            const size_t offset = m_text.size();
            cell = {Type::Text, quint32(text.size()), qint64(offset)};
            // An empty text copies nothing: the buffer may still have no storage at all.
            if (!text.isEmpty()) {
                m_text.resize(offset + size_t(text.size()));
                std::memcpy(m_text.data() + offset, text.utf16(), size_t(text.size()) * sizeof(char16_t));
            }
            break;
        }
        default:
            cell = {Type::Other, 0, qint64(m_other.size())};
            m_other.push_back(value);
        }
    }
    m_cells.push_back(cell);
}

QVariant PackedRows::value(int row, int column) const
{
    const Cell& cell = m_cells[size_t(row) * size_t(m_width) + size_t(column)];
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
    case Type::Text:
        return QString(reinterpret_cast<const QChar*>(m_text.data() + cell.data), qsizetype(cell.size));
    case Type::Other:
        return m_other[size_t(cell.data)];
    }
    return {};
}
