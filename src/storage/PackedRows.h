#pragma once

#include <QVariant>
#include <memory>
#include <vector>

// The rows a statement returned, packed: numbers and dates inline, texts as UTF-16 in large
// blocks. A client-side cursor over tens of thousands of rows then holds a few allocations
// instead of one per text value, never copies what it holds to grow, and a value becomes a
// QVariant again only when it is read.
class PackedRows final {
public:
    explicit PackedRows(int width = 0) : m_width(width) {}

    int width() const { return m_width; }
    int rowCount() const { return m_width == 0 ? 0 : int(m_count / size_t(m_width)); }

    // Values are appended row after row, width() of them per row.
    void append(const QVariant& value);
    QVariant value(int row, int column) const;

private:
    enum class Type : quint8 { Null, Int, LongLong, Double, Bool, Date, Text, Other };
    struct Cell {
        Type type;
        quint32 size; // characters of a text
        qint64 data;  // the number, the day, where the text is, or the index in m_other
    };
    static constexpr size_t CellBlock = 4096;
    static constexpr size_t TextBlock = 65536;

    void appendText(const QString& text, Cell& cell);

    int m_width;
    size_t m_count = 0;
    std::vector<std::unique_ptr<Cell[]>> m_cells;
    std::vector<std::unique_ptr<char16_t[]>> m_texts;
    size_t m_textUsed = TextBlock; // characters used in the last text block
    std::vector<QVariant> m_other;
};
