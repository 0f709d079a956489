#pragma once

#include <QVariant>
#include <vector>

// The rows a statement returned, packed: numbers and dates inline, texts as UTF-16 in one
// buffer. A client-side cursor over tens of thousands of rows then holds a few allocations
// instead of one per text value, and a value becomes a QVariant again only when it is read.
class PackedRows final {
public:
    explicit PackedRows(int width = 0) : m_width(width) {}

    int width() const { return m_width; }
    int rowCount() const { return m_width == 0 ? 0 : int(m_cells.size() / size_t(m_width)); }
    void reserveRows(int rows) { m_cells.reserve(size_t(rows) * size_t(m_width)); }

    // Values are appended row after row, width() of them per row.
    void append(const QVariant& value);
    QVariant value(int row, int column) const;

private:
    enum class Type : quint8 { Null, Int, LongLong, Double, Bool, Date, Text, Other };
    struct Cell {
        Type type;
        quint32 size; // characters of a text
        qint64 data;  // the number, the day, the text's offset or the index in m_other
    };

    int m_width;
    std::vector<Cell> m_cells;
    std::vector<char16_t> m_text;
    std::vector<QVariant> m_other;
};
