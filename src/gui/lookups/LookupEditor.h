#pragma once

#include "core/shell/SessionState.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One configuration of the code-table editor: which table and column it edits, on which shared
// recordset, and how its window and buttons are named.
struct LookupEditorConfig {
    const char* form;
    const char* caption;
    const char* table;
    DbRecordset SessionState::*recordset;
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

// Edits the text column of a code table one row at a time, on the table's shared recordset.
// The button members carry the names of the six code-table editors; in Accessor their object
// names are Command1 to Command8.
class LookupEditor final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LookupEditor)

public:
    explicit LookupEditor(const LookupEditorConfig& config, QWidget* parent = nullptr);

    const LookupEditorConfig& config() const { return m_config; }

    QComboBox* Combo1;
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* XPButton5; // <<
    QPushButton* XPButton3; // <
    QPushButton* XPButton4; // >
    QPushButton* Command8;  // >>
    QPushButton* XPButton1; // NUOVO
    QPushButton* XPButton2; // SALVA
    QPushButton* CmdDelete; // ELIMINA
    QPushButton* CmdClose;  // FINE

    // Closed only by "FINE", or also by the title bar where the window has its buttons.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    DbRecordset& rows() const;
    void ReloadList();
    void ShowRow();
    void NewRow();
    void SaveRow();
    void DeleteRow();
    void Pick(int index);

    const LookupEditorConfig& m_config;
};
