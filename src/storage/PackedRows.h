#pragma once

#include <QDate>
#include <QVariant>
#include <memory>
#include <vector>

// The rows a statement returned, packed: numbers and dates inline, texts as UTF-8 in large
// blocks. A client-side cursor over tens of thousands of rows then holds a few allocations
// instead of one per text value, never copies what it holds to grow, and a value becomes a
// QVariant again only when it is read. Memory a walk touches for the first time costs more
// than the copying, so each value takes as few bytes as it can.
class PackedRows final {
public:
    explicit PackedRows(int width = 0) : m_width(width) {}

    int width() const { return m_width; }
    int rowCount() const { return m_width == 0 ? 0 : int(m_count / size_t(m_width)); }

    // Values are appended row after row, width() of them per row: as a QVariant, or typed as a
    // database library hands them over.
    void append(const QVariant& value);
    void appendNull() { append(Type::Null, 0); }
    void appendInteger(qint64 value) { append(Type::LongLong, value); }
    void appendInt(int value) { append(Type::Int, value); }
    void appendDate(QDate date) { append(Type::Date, date.toJulianDay()); }
    void appendDouble(double value);
    void appendUtf8(const char* text, size_t size);
    QVariant value(int row, int column) const;

private:
    enum class Type : quint8 { Null, Int, LongLong, Double, Bool, Date, Text, Other };
    static constexpr size_t CellBlock = 8192;
    static constexpr size_t FirstTextBlock = 1024, TextBlock = 65536; // bytes
    // A text's data: its block, its offset in the block and its size in bytes.
    static constexpr int OffsetShift = 24, BlockShift = 40;
    static constexpr size_t MaxTextSize = (size_t(1) << OffsetShift) - 1;
    struct Cells {
        Type type[CellBlock];
        qint64 data[CellBlock]; // the number, the day, where the text is, or the index in m_other
    };

    void append(Type type, qint64 data)
    {
        if (m_count % CellBlock == 0)
            m_cells.push_back(std::make_unique_for_overwrite<Cells>());
        Cells& cells = *m_cells.back();
        cells.type[m_count % CellBlock] = type;
        cells.data[m_count % CellBlock] = data;
        ++m_count;
    }

    int m_width;
    size_t m_count = 0;
    std::vector<std::unique_ptr<Cells>> m_cells;
    std::vector<std::unique_ptr<char[]>> m_texts;
    size_t m_textBlockSize = 0; // bytes of the last text block
    size_t m_textUsed = 0;      // of which used
    std::vector<QVariant> m_other;
};
