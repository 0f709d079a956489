#pragma once

#include "core/lookups/LookupRecords.h"

#include <QDialog>
#include <array>

class QComboBox;
enum class Step;
class QLabel;
class QLineEdit;
class QPushButton;

// One configuration of the code-table editor: which table and column it edits, and how its
// window and buttons are named.
struct LookupEditorConfig {
    const char* form;
    const char* caption;
    const char* table;
    const char* key;
    const char* column;
    const char* order; // "" keeps the server's order
    bool titleBarButtons;
    // "NUOVO", "SALVA", "ELIMINA", "FINE", "<<", "<", ">", ">>"
    std::array<const char*, 8> buttonNames;
};

namespace LookupEditors {
extern const LookupEditorConfig Marc;
extern const LookupEditorConfig frmMOD;
extern const LookupEditorConfig TIPO;
extern const LookupEditorConfig Causal;
extern const LookupEditorConfig CLR;
extern const LookupEditorConfig Alimentaz;
extern const LookupEditorConfig Accessor;
} // namespace LookupEditors

// Edits the text column of a code table one row at a time. It walks the rows as last read and
// acts on the row it shows, found by its key; it announces what it writes, and reads the table again, keeping the row
// it shows and what was typed, when another window announces a change of it. The buttons' object names are those of the
// six code-table editors (below); in Accessor they are Command1 to Command8.
class LookupEditor final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LookupEditor)

public:
    explicit LookupEditor(const LookupEditorConfig& config, QWidget* parent = nullptr);

    const LookupEditorConfig& config() const { return m_config; }
    // The text of the last row added here; null when none was.
    const QString& added() const { return m_added; }

    QComboBox* rowCombo;         // Combo1
    QLabel* keyLabel;            // Label1
    QLineEdit* textBox;          // Text1
    QPushButton* firstButton;    // XPButton5
    QPushButton* previousButton; // XPButton3
    QPushButton* nextButton;     // XPButton4
    QPushButton* lastButton;     // Command8
    QPushButton* newButton;      // XPButton1
    QPushButton* saveButton;     // XPButton2
    QPushButton* deleteButton;   // CmdDelete
    QPushButton* closeButton;    // CmdClose

    // Closed only by "FINE", or also by the title bar where the window has its buttons.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the rows again and lists them; none is shown then. False when they could not be read.
    bool ReadRows();
    void ReloadList();
    // Shows the row at index of the rows read; none for an index outside them.
    void ShowRow(int index);
    void NewRow();
    void SaveRow();
    void DeleteRow();
    void Move(Step step);
    void Pick(int index);
    void Refresh(const QString& table);
    void announce(const QVariant& key);

    const LookupEditorConfig& m_config;
    const LookupTable m_table;
    DbConnection m_db;
    QList<LookupEntry> m_entries;
    int m_position = -1; // in m_entries, of the row shown; -1 when none is
    ShownRow<ShownLookupText> m_shown;
    bool m_adding = false; // "NUOVO" was pressed: "SALVA" adds what the box shows
    bool m_announcing = false;
    QString m_added;
};
