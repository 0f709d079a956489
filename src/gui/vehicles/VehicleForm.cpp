#include "gui/vehicles/VehicleForm.h"

#include "core/sales/Sale.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/TableChanges.h"
#include "core/vehicles/Equipment.h"
#include "core/vehicles/VehicleSearch.h"
#include "core/vehicles/VehicleSheet.h"
#include "gui/lookups/LookupEditor.h"
#include "gui/photos/PhotoManager.h"
#include "gui/sales/SaleWindow.h"
#include "gui/sales/StockAgeWindow.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/PrintedDocument.h"
#include "gui/ui/Controls.h"
#include "gui/ui/DatePicker.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"
#include "gui/vehicles/VehicleList.h"
#include "storage/Attempt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

enum class Box { Line, RightLine, CentredLine, Lines };

struct TextPlace {
    const char* name;
    QString ShownVehicle::*value;
    QRect place;
    const char* label; // the caption above it
    Box kind;
    int maxLength;
};

struct ComboPlace {
    Lookup::Index lookup;
    const char* name;
    const char* label;
    int top;
    const char* addButton;
    const LookupEditorConfig* editor;
};

struct CommandPlace {
    QPushButton* VehicleForm::*control;
    const char* name;
    const char* caption;
    int left;
};

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{926, 647};
constexpr QRect Text4{15, 21, 210, 25};
constexpr TextPlace Texts[] = {
    {"txtFields(1)", &ShownVehicle::plate, {15, 67, 210, 25}, "TARGA:", Box::Line, 0},
    {"txtFields(2)", &ShownVehicle::description, {15, 114, 405, 62}, "DESCRIZIONE:", Box::Lines, 150},
    {"txtFields(0)", &ShownVehicle::mileage, {15, 202, 157, 25}, "KM:", Box::RightLine, 9},
    {"txtFields(3)", &ShownVehicle::chassis, {15, 296, 157, 25}, "TELAIO:", Box::Line, 25},
    {"txtFields(7)", &ShownVehicle::displacement, {15, 343, 157, 25}, "CILINDRATA:", Box::RightLine, 5},
    {"Text3", &ShownVehicle::horsePower, {15, 391, 92, 25}, "POTENZA HP:", Box::RightLine, 6},
    {"Text5", &ShownVehicle::kilowatts, {111, 391, 61, 25}, "KW:", Box::RightLine, 9},
    {"Text9", &ShownVehicle::price, {15, 437, 157, 25}, "PREZZO:", Box::RightLine, 9},
    {"txtFields(4)", &ShownVehicle::engine, {15, 484, 157, 24}, "MOTORE:", Box::Lines, 150},
    {"txtFields(8)", &ShownVehicle::priceQuality, {16, 537, 51, 24}, nullptr, Box::CentredLine, 150},
    {"txtFields(9)", &ShownVehicle::rating, {227, 537, 51, 24}, nullptr, Box::CentredLine, 150},
    {"txtFields(5)", &ShownVehicle::number, {375, 20, 51, 25}, nullptr, Box::CentredLine, 0},
    {"txtFields(6)", &ShownVehicle::notes, {437, 468, 478, 94}, "NOTE:", Box::Lines, 255},
};
constexpr QRect DTim{15, 250, 157, 24};
constexpr QRect DTP1{177, 485, 115, 24};
constexpr QRect DTP2{305, 485, 115, 24};
constexpr QRect PB1{69, 537, 131, 24};
constexpr QRect PB2{281, 537, 131, 24};
constexpr QPoint RatingLabel{16, 519};
constexpr QPoint OverallLabel{227, 519};
constexpr int CheckLeft = 235;
constexpr QSize Check{132, 16};
constexpr int ComboLeft = 177;
constexpr QSize Combo{202, 24};
constexpr int AddLeft = 384;
constexpr QSize Add{36, 24};
constexpr QRect MSF1{438, 9, 477, 196};
constexpr int ListWidths[] = {33, 107, 320};
constexpr QRect TreeM{438, 230, 478, 211};
// In the free space right of the captions "ACCESSORI:" and "NOTE:".
constexpr QRect lblGiacenza{540, 208, 270, 20};
constexpr QRect cmdGiacenze{815, 206, 100, 22};
constexpr QRect lblVenduto{490, 446, 425, 20};
constexpr int CommandTop = 570;
constexpr QSize Command{111, 66};
// Each caption stands this far above its control, at the same left edge.
constexpr int LabelRise = 18;
} // namespace Place

constexpr QColor Grey{128, 128, 128};
constexpr QColor AddFace{224, 224, 224};
constexpr QColor Stored{192, 0, 0}; // equipment ticked at load

const QString SearchPrompt = QStringLiteral("DIGITARE TARGA E PREMERE INVIO");
const QString Required = QStringLiteral("DATO OBBLIGATORIO");
const QString Duplicate = QStringLiteral("CODICE GIA' PRESENTE IN ARCHIVIO");

// The caption the user knows a box by: its label without the colon.
QString captionOf(const char* label)
{
    QString caption = QString::fromLatin1(label);
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption;
}

// A bar takes the number its text starts with when it is a rating from 1 to 10.
void setRating(QProgressBar* bar, const QString& text)
{
    const double rating = LeadingNumber(text);
    if (rating >= 1 && rating <= 10)
        bar->setValue(int(rating));
}

} // namespace

VehicleForm::VehicleForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(Session().Connection)
{
    setObjectName(QStringLiteral("Veicol"));
    setWindowTitle(QStringLiteral("GESTIONE VEICOLI"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::DarkRed);

    buildControls();
    wireCommands();
    installEnterPressesNoButton(this);

    FillVehicleList();
    for (int lookup : {Lookup::Brand, Lookup::Type, Lookup::Category, Lookup::Fuel})
        FillLookupCombo(lookup);
    FillEquipmentTree();
    for (int lookup : {Lookup::Colour, Lookup::Model})
        FillLookupCombo(lookup);
    lockPlate(true);
    connect(&Changes(), &TableChanges::changed, this, &VehicleForm::TableChanged);
    // The form opens ready for typing a plate.
    Text4->setFocus();
    showSearchBox(true);
    Theme::centreOnScreen(this);
}

void VehicleForm::buildControls()
{
    auto label = [this](const char* caption, QPoint at) {
        Controls::newLabel(this, QString::fromLatin1(caption), QRect(at, QSize()));
    };
    auto labelAbove = [&](const char* caption, const QRect& place) {
        label(caption, place.topLeft() - QPoint(0, Place::LabelRise));
    };

    Text4 = Controls::newTextBox(this, QStringLiteral("Text4"), Place::Text4);
    Text4->setFont(Theme::font(8.25, false, true));
    QPalette grey = Text4->palette();
    grey.setColor(QPalette::Text, Grey);
    Text4->setPalette(grey);
    Text4->setText(SearchPrompt);
    Text4->installEventFilter(this);
    labelAbove("RICERCA >", Place::Text4);

    QHash<QString, QWidget*> boxes;
    for (const TextPlace& place : Place::Texts) {
        QWidget* box = nullptr;
        const QString name = QString::fromLatin1(place.name);
        if (place.kind == Box::Lines) {
            auto* lines = Controls::newTextArea(this, name, place.place, place.maxLength);
            // The engine box is one line high: its first line must show whole.
            lines->document()->setDocumentMargin(1);
            box = lines;
        } else {
            auto* line = Controls::newTextBox(this, name, place.place, place.maxLength);
            if (place.kind == Box::RightLine)
                line->setAlignment(Qt::AlignRight);
            else if (place.kind == Box::CentredLine)
                line->setAlignment(Qt::AlignCenter);
            box = line;
        }
        if (place.label) {
            labelAbove(place.label, place.place);
            m_captions.insert(FieldName(place.value), captionOf(place.label));
        }
        boxes.insert(name, box);
        m_texts.push_back({box, place.value});
        box->installEventFilter(this);
        installSelectAllOnArrival(box);
    }
    for (int i = 0; i < int(txtFields.size()); ++i)
        txtFields[size_t(i)] = boxes.value(QStringLiteral("txtFields(%1)").arg(i));
    Text3 = static_cast<QLineEdit*>(boxes.value(QStringLiteral("Text3")));
    Text5 = static_cast<QLineEdit*>(boxes.value(QStringLiteral("Text5")));
    Text9 = static_cast<QLineEdit*>(boxes.value(QStringLiteral("Text9")));
    for (QLineEdit* box : {Text3, Text5, Text9})
        installNumericFilter(box);
    installUpperCase(txtFields[1]);
    m_captions.insert(FieldName(&ShownVehicle::priceQuality), QStringLiteral("RAPP.PREZZO/QUALITA'"));
    m_captions.insert(FieldName(&ShownVehicle::rating), QStringLiteral("VALUTAZIONE"));

    // The vehicle number is shown, never edited.
    auto* number = static_cast<QLineEdit*>(txtFields[5]);
    number->setReadOnly(true);
    number->setFocusPolicy(Qt::NoFocus);
    QPalette pink = number->palette();
    pink.setColor(QPalette::Base, Theme::ButtonRed);
    number->setPalette(pink);

    const QFont small = Theme::font(8.25);
    auto bar = [this](const char* name, const QRect& place) {
        auto* progress = new QProgressBar(this);
        progress->setObjectName(QString::fromLatin1(name));
        progress->setGeometry(place);
        progress->setRange(1, 10);
        progress->setTextVisible(false);
        return progress;
    };
    PB1 = bar("PB1", Place::PB1);
    PB2 = bar("PB2", Place::PB2);
    Controls::newLabel(this, QStringLiteral("RAPP.PREZZO/QUALITA' (1-10):"), QRect(Place::RatingLabel, QSize()))
        ->setFont(small);
    Controls::newLabel(this, QStringLiteral("VALUTAZIONE (1-10):"), QRect(Place::OverallLabel, QSize()))
        ->setFont(small);

    auto check = [&](QCheckBox* VehicleForm::*control, const char* name, bool ShownVehicle::*value, const char* caption,
                     int top) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(QRect(QPoint(Place::CheckLeft, top), Place::Check));
        box->setFont(small);
        // Drawn in the system's window colours, not the form's.
        QPalette system = box->palette();
        system.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
        system.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
        box->setPalette(system);
        box->setAutoFillBackground(true);
        this->*control = box;
        m_flags.push_back({box, value});
        m_captions.insert(FieldName(value), QString::fromLatin1(caption));
    };
    check(&VehicleForm::Check4, "Check4", &ShownVehicle::isNew, "NUOVA", 10);
    check(&VehicleForm::Check3, "Check3", &ShownVehicle::companyCar, "AZIENDALE", 30);
    check(&VehicleForm::Check2, "Check2", &ShownVehicle::showcase, "VETRINA ON LINE", 50);
    check(&VehicleForm::Check1, "Check1", &ShownVehicle::rental, "NOLEGGIO", 70);
    check(&VehicleForm::Check5, "Check5", &ShownVehicle::warranty, "GARANZIA", 91);

    const ComboPlace combos[] = {
        {Lookup::Brand, "March", "MARCA:", 203, "Command12", &LookupEditors::Marc},
        {Lookup::Category, "DGCat", "CATEGORIA:", 250, "Command13", &LookupEditors::Causal},
        {Lookup::Colour, "DcCLR", "COLORE:", 297, "Command4", &LookupEditors::CLR},
        {Lookup::Type, "TipM", "TIPO:", 343, "Command15", &LookupEditors::TIPO},
        {Lookup::Fuel, "DGAlim", "ALIMENTAZIONE:", 391, "Command20", &LookupEditors::Alimentaz},
        {Lookup::Model, "DGMod", "MODELLO:", 437, "Command3", &LookupEditors::frmMOD},
    };
    QFont addFont(QStringLiteral("MS Sans Serif"));
    addFont.setStyleHint(QFont::SansSerif);
    addFont.setPointSizeF(13.5);
    addFont.setBold(true);
    for (const ComboPlace& place : combos) {
        const QString name = QString::fromLatin1(place.name);
        const QRect at(QPoint(Place::ComboLeft, place.top), Place::Combo);
        auto* combo = new QComboBox(this);
        combo->setObjectName(name);
        combo->setGeometry(at);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The text stays as typed: completing it would change what the save looks up.
        combo->setCompleter(nullptr);
        labelAbove(place.label, at);
        m_captions.insert(FieldName(Lookups[size_t(place.lookup)].shown), captionOf(place.label));
        m_combos[size_t(place.lookup)] = combo;

        auto* add = Controls::newButton(this, QString::fromLatin1(place.addButton), QStringLiteral("+"),
                                        QRect(QPoint(Place::AddLeft, place.top), Place::Add), AddFace, addFont);
        add->setToolTip(QStringLiteral("Aggiunge in tabella"));
        QPalette black = add->palette();
        black.setColor(QPalette::ButtonText, Qt::black);
        add->setPalette(black);
        m_addButtons[size_t(place.lookup)] = add;
        const LookupEditorConfig* editor = place.editor;
        const int lookup = place.lookup;
        connect(add, &QPushButton::clicked, this, [this, editor, lookup] {
            LookupEditor editorWindow(*editor, this);
            editorWindow.exec();
            FillLookupCombo(lookup);
        });
    }
    March = m_combos[Lookup::Brand];
    DGCat = m_combos[Lookup::Category];
    DcCLR = m_combos[Lookup::Colour];
    TipM = m_combos[Lookup::Type];
    DGAlim = m_combos[Lookup::Fuel];
    DGMod = m_combos[Lookup::Model];
    Command12 = m_addButtons[Lookup::Brand];
    Command13 = m_addButtons[Lookup::Category];
    Command4 = m_addButtons[Lookup::Colour];
    Command15 = m_addButtons[Lookup::Type];
    Command20 = m_addButtons[Lookup::Fuel];
    Command3 = m_addButtons[Lookup::Model];
    // The combo has the keyboard focus, not its edit box.
    for (QComboBox* combo : {March, DcCLR})
        combo->installEventFilter(this);

    auto picker = [&](const char* name, QDate ShownVehicle::*value, const QRect& place, const char* caption) {
        auto* date = new DatePicker(this);
        date->setDate(QDate::currentDate());
        date->setObjectName(QString::fromLatin1(name));
        date->setGeometry(place);
        labelAbove(caption, place);
        m_dates.push_back({date, value});
        m_captions.insert(FieldName(value), captionOf(caption));
        return date;
    };
    DTim = picker("DTim", &ShownVehicle::registration, Place::DTim, "IMMATRICOLAZIONE:");
    DTP1 = picker("DTP1", &ShownVehicle::loaded, Place::DTP1, "CARICO:");
    DTP2 = picker("DTP2", &ShownVehicle::inspection, Place::DTP2, "REVISIONE:");

    m_list = new VehicleList(this);
    MSF1 = new QTableView(this);
    MSF1->setObjectName(QStringLiteral("MSF1"));
    MSF1->setGeometry(Place::MSF1);
    MSF1->setModel(m_list);
    MSF1->verticalHeader()->hide();
    MSF1->verticalHeader()->setDefaultSectionSize(18);
    MSF1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MSF1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < 3; ++column)
        MSF1->setColumnWidth(column, Place::ListWidths[column]);
    MSF1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSF1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSF1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSF1->setWordWrap(false);
    // Tab leaves the list for the next control; the arrow keys move inside it.
    MSF1->setTabKeyNavigation(false);
    MSF1->setFont(Theme::font(8.25, false));

    TreeM = new QTreeWidget(this);
    TreeM->setObjectName(QStringLiteral("TreeM"));
    TreeM->setGeometry(Place::TreeM);
    TreeM->setHeaderHidden(true);
    TreeM->setRootIsDecorated(false);
    TreeM->setFont(Theme::font(8.25));
    labelAbove("ACCESSORI:", Place::TreeM);
    m_captions.insert(FieldName(&ShownVehicle::equipment), captionOf("ACCESSORI:"));

    const CommandPlace commands[] = {
        {&VehicleForm::CmdNew, "CmdNew", "NUOVO", 7},
        {&VehicleForm::CmdRefresh, "CmdRefresh", "SALVA", 121},
        {&VehicleForm::CmdDelete, "CmdDelete", "ELIMINA", 236},
        {&VehicleForm::Command9, "Command9", "DUPLICA", 351},
        {&VehicleForm::Command29, "Command29", "STAMPA", 466},
        {&VehicleForm::Command1, "Command1", "FATTURA\nELETTRONICA", 581},
        {&VehicleForm::Command2, "Command2", "GESTIONE\nFOTO", 695},
        {&VehicleForm::CmdClose, "CmdClose", "FINE", 811},
    };
    for (const CommandPlace& place : commands) {
        auto* button = Controls::newButton(this, QString::fromLatin1(place.name), QString::fromLatin1(place.caption),
                                           QRect(QPoint(place.left, Place::CommandTop), Place::Command),
                                           Theme::ButtonRed, Theme::font(9.75));
        QPalette black = button->palette();
        black.setColor(QPalette::ButtonText, Qt::black);
        button->setPalette(black);
        this->*place.control = button;
    }
    CmdRefresh->installEventFilter(this);

    QPalette yellow = palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    lblGiacenza = Controls::newLabel(this, QString(), Place::lblGiacenza);
    lblGiacenza->setObjectName(QStringLiteral("lblGiacenza"));
    lblVenduto = Controls::newLabel(this, QString(), Place::lblVenduto);
    lblVenduto->setObjectName(QStringLiteral("lblVenduto"));
    for (QLabel* label : {lblGiacenza, lblVenduto}) {
        label->setPalette(yellow);
        label->setFont(Theme::font(8.25));
    }
    cmdGiacenze = Controls::newButton(this, QStringLiteral("cmdGiacenze"), QStringLiteral("GIACENZE..."),
                                      Place::cmdGiacenze, Theme::ButtonRed, Theme::font(8.25));
    cmdGiacenze->setToolTip(QStringLiteral("I veicoli in stock da piu' di un certo numero di giorni"));
    // Outside the form's Tab order, which stays as it was.
    cmdGiacenze->setFocusPolicy(Qt::ClickFocus);

    QWidget* const order[] = {
        Text4,     txtFields[1], txtFields[2], txtFields[0], DTim,         txtFields[3], txtFields[7], Text3,
        Text5,     Text9,        txtFields[4], txtFields[8], March,        DGCat,        DcCLR,        TipM,
        DGAlim,    DGMod,        DTP1,         DTP2,         txtFields[9], TreeM,        txtFields[6], Command12,
        Command15, Command20,    Command4,     Command3,     Command13,    Check4,       Check3,       Check1,
        Check2,    Check5,       MSF1,         Command2,     Command1,     Command9,     CmdClose,     CmdDelete,
        CmdNew,    CmdRefresh,   Command29};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void VehicleForm::wireCommands()
{
    connect(CmdNew, &QPushButton::clicked, this, &VehicleForm::NewVehicle);
    connect(CmdRefresh, &QPushButton::clicked, this, &VehicleForm::SaveClicked);
    connect(CmdDelete, &QPushButton::clicked, this, &VehicleForm::DeleteVehicle);
    connect(Command9, &QPushButton::clicked, this, &VehicleForm::DuplicateVehicle);
    connect(Command29, &QPushButton::clicked, this, &VehicleForm::PrintSheet);
    connect(Command2, &QPushButton::clicked, this, &VehicleForm::ShowPhotos);
    connect(Command1, &QPushButton::clicked, this, &VehicleForm::OpenSale);
    connect(cmdGiacenze, &QPushButton::clicked, this, &VehicleForm::OpenStock);
    connect(CmdClose, &QPushButton::clicked, this, [this] { done(Accepted); });
    connect(MSF1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QString plate = TextOf(m_list->plateAt(index.row()));
        if (!plate.isEmpty())
            FindVehicle(plate);
    });
    for (QWidget* rating : {txtFields[8], txtFields[9]})
        connect(static_cast<QLineEdit*>(rating), &QLineEdit::textChanged, this, &VehicleForm::SetRatingBars);
}

bool VehicleForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text4) {
        // A message box taking the keyboard is no change of field.
        const auto reason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
        const bool fieldChange = (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
                                 reason() != Qt::ActiveWindowFocusReason && reason() != Qt::PopupFocusReason;
        if (fieldChange)
            showSearchBox(event->type() == QEvent::FocusIn);
        else if (isEnter(event)) {
            FindVehicle(Text4->text());
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (isEnter(event) && enterKey(watched))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The Enter checks of the fields; true when the key is used up.
bool VehicleForm::enterKey(QObject* watched)
{
    if (watched == CmdRefresh) {
        SaveVehicle();
        return true;
    }
    if (watched == txtFields[0]) {
        if (Controls::textOf(txtFields[0]).isEmpty())
            Alert(Required);
        else
            PressTab();
    } else if (watched == txtFields[1]) {
        bool exists = false;
        attempt([&] { exists = PlateExists(m_db, Controls::textOf(txtFields[1])); });
        if (exists) {
            Alert(Duplicate);
            txtFields[1]->setFocus();
        } else {
            PressTab();
        }
    } else if (watched == txtFields[8] || watched == txtFields[9]) {
        if (LeadingNumber(Controls::textOf(static_cast<QWidget*>(watched))) > 10) {
            Alert(QStringLiteral("MAX 10"));
        } else {
            SetRatingBars();
            PressTab();
        }
    } else if (watched == Text3) {
        PressTab();
    } else if (watched == Text5) {
        if (Text5->text().isEmpty())
            Alert(Required);
        else
            PressTab();
    } else if (watched == March || watched == DcCLR) {
        if (static_cast<QComboBox*>(watched)->currentText().trimmed().isEmpty())
            Alert(Required);
        else
            PressTab();
    }
    return false;
}

// Empty and bold for typing while it has the focus; the prompt otherwise.
void VehicleForm::showSearchBox(bool typing)
{
    Text4->setFont(typing ? Theme::font(10, true, true) : Theme::font(8.25, false, true));
    Text4->setText(typing ? QString() : SearchPrompt);
}

void VehicleForm::lockPlate(bool locked)
{
    static_cast<QLineEdit*>(txtFields[1])->setReadOnly(locked);
}

void VehicleForm::SetRatingBars()
{
    setRating(PB1, Controls::textOf(txtFields[8]));
    setRating(PB2, Controls::textOf(txtFields[9]));
}

void VehicleForm::FillVehicleList()
{
    DbRecordset vehicles;
    attempt([&] { OpenVehicleList(vehicles, m_db); });
    m_list->fill(vehicles);
}

bool VehicleForm::FillLookupCombo(int lookup)
{
    LookupRows rows;
    if (attempt([&] { rows = LookupRows::Read(m_db, Lookups[size_t(lookup)]); }))
        return false;
    m_lookups[size_t(lookup)] = std::move(rows);
    QComboBox* combo = m_combos[size_t(lookup)];
    combo->clear();
    combo->addItems(m_lookups[size_t(lookup)].texts());
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    return true;
}

// The list of the table as it is now, keeping the text typed; a text that shows the vehicle's
// stored code takes that code's text now.
void VehicleForm::RefreshLookupCombo(int lookup)
{
    const LookupDef& def = Lookups[size_t(lookup)];
    QComboBox* combo = m_combos[size_t(lookup)];
    QString text = combo->currentText();
    const bool untouched = m_vehicle.isOpen() && m_read.*def.shown == text;
    if (!FillLookupCombo(lookup))
        return;
    if (untouched) {
        QVariant code;
        attempt([&] { code = m_vehicle.Fields(QString::fromLatin1(def.column)).Value(); });
        text = m_lookups[size_t(lookup)].textOf(code).value_or(QString());
        m_read.*def.shown = text;
    }
    combo->setEditText(text);
}

void VehicleForm::FillEquipmentTree()
{
    QStringList texts;
    if (attempt([&] { texts = EquipmentNodeTexts(m_db); }))
        return;
    TreeM->clear();
    for (const QString& text : texts) {
        auto* node = new QTreeWidgetItem(TreeM, QStringList(text));
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        node->setForeground(0, Qt::black);
    }
}

// The catalogue as it is now, keeping the ticks and the marks of the stored equipment.
void VehicleForm::RefreshEquipmentTree()
{
    QSet<int> ticked;
    QSet<int> stored;
    for (int i = 0; i < TreeM->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = TreeM->topLevelItem(i);
        const int id = EquipmentIdOfNode(node->text(0));
        if (node->checkState(0) == Qt::Checked)
            ticked.insert(id);
        if (node->foreground(0).color() == Stored)
            stored.insert(id);
    }
    FillEquipmentTree();
    QList<int> read;
    for (int i = 0; i < TreeM->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeM->topLevelItem(i);
        const int id = EquipmentIdOfNode(node->text(0));
        node->setCheckState(0, ticked.contains(id) ? Qt::Checked : Qt::Unchecked);
        if (stored.contains(id))
            node->setForeground(0, Stored);
        if (m_read.equipment.contains(id))
            read << id;
    }
    // What was read stays in the order the tree now shows it.
    m_read.equipment = read;
}

void VehicleForm::TableChanged(const QString& table)
{
    // An invoice or a credit note stored marks its vehicle sold or back in stock: the list shows
    // it, and the vehicle shown is read again.
    if (table == QLatin1String("FATTURE")) {
        FillVehicleList();
        QStringList conflicts;
        if (m_vehicle.isOpen())
            ReadShownVehicleAgain(Screen(), conflicts);
    }
    for (size_t i = 0; i < Lookups.size(); ++i)
        if (table.compare(QLatin1String(Lookups[i].table), Qt::CaseInsensitive) == 0)
            RefreshLookupCombo(int(i));
    if (table.compare(QLatin1String("EQUIPAG"), Qt::CaseInsensitive) == 0)
        RefreshEquipmentTree();
}

// Ticked equipment is marked as stored when asStored.
void VehicleForm::ShowScreen(const ShownVehicle& shown, bool asStored)
{
    for (const auto& [box, value] : m_texts)
        Controls::setTextOf(box, shown.*value);
    for (size_t i = 0; i < Lookups.size(); ++i)
        m_combos[i]->setEditText(shown.*Lookups[i].shown);
    for (const auto& [box, value] : m_flags)
        box->setChecked(shown.*value);
    for (const auto& [picker, value] : m_dates)
        picker->setValue(shown.*value);
    for (int i = 0; i < TreeM->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeM->topLevelItem(i);
        const bool ticked = shown.equipment.contains(EquipmentIdOfNode(node->text(0)));
        node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        if (ticked && asStored)
            node->setForeground(0, Stored);
    }
}

ShownVehicle VehicleForm::Screen() const
{
    ShownVehicle shown;
    for (const auto& [box, value] : m_texts)
        shown.*value = Controls::textOf(box);
    for (size_t i = 0; i < Lookups.size(); ++i)
        shown.*Lookups[i].shown = m_combos[i]->currentText();
    for (const auto& [box, value] : m_flags)
        shown.*value = box->isChecked();
    for (const auto& [picker, value] : m_dates)
        shown.*value = picker->value();
    for (int i = 0; i < TreeM->topLevelItemCount(); ++i)
        if (TreeM->topLevelItem(i)->checkState(0) == Qt::Checked)
            shown.equipment << EquipmentIdOfNode(TreeM->topLevelItem(i)->text(0));
    return shown;
}

void VehicleForm::LoadVehicle(const QVariant& id)
{
    qint32 count = 0;
    attempt([&] {
        OpenVehicle(m_vehicle, m_db, id);
        count = m_vehicle.RecordCount();
    });
    if (count <= 0) {
        forgetVehicle();
        Alert(QStringLiteral("ARTICOLO NON TROVATO"));
        Text4->setFocus();
        return;
    }
    ShowScreen(ReadVehicle(m_db, m_vehicle, m_lookups), true);
    m_read = Screen();
    SetRatingBars();
    ShowStockStatus();
    txtFields[1]->setFocus();
    PressTab();
}

// A stored vehicle, or a new one being typed.
bool VehicleForm::showsVehicle()
{
    return m_vehicle.isOpen() || !Controls::textOf(txtFields[1]).trimmed().isEmpty();
}

void VehicleForm::forgetVehicle()
{
    m_vehicle = DbRecordset();
    m_read = ShownVehicle();
    ShowStockStatus();
}

void VehicleForm::ClearVehicleForm()
{
    forgetVehicle();
    for (QWidget* box : txtFields)
        Controls::setTextOf(box, QString());
    for (QLineEdit* box : {Text3, Text5, Text9})
        box->clear();
    for (QComboBox* combo : m_combos)
        combo->setEditText(QString());
    for (QCheckBox* box : {Check1, Check2, Check3, Check4, Check5})
        box->setChecked(false);
    for (int i = 0; i < TreeM->topLevelItemCount(); ++i) {
        TreeM->topLevelItem(i)->setForeground(0, Qt::black);
        TreeM->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    }
}

void VehicleForm::NewVehicle()
{
    Controls::setTextOf(txtFields[1], QString());
    lockPlate(false);
    ClearVehicleForm();
    txtFields[1]->setFocus();
}

bool VehicleForm::SaveVehicle()
{
    const ShownVehicle shown = Screen();
    const VehicleSaveResult result = ::SaveVehicle(m_db, m_vehicle, m_read, shown, m_lookups);
    switch (result.kind) {
    case VehicleSaveResult::EmptyPlate:
        Alert(QStringLiteral("IL VEICOLO NON E' STATO SALVATO: MANCA LA TARGA.\rScrivere la targa e premere di nuovo "
                             "SALVA: i dati inseriti sono ancora nella scheda."));
        break;
    case VehicleSaveResult::UnknownLookup: {
        QStringList named;
        for (int lookup : result.unknownLookups) {
            named << QStringLiteral("%1 \"%2\"")
                         .arg(m_captions.value(FieldName(Lookups[size_t(lookup)].shown)),
                              m_combos[size_t(lookup)]->currentText());
        }
        // Short enough for the alert's box.
        Alert(named.size() == 1
                  ? QStringLiteral("IL VEICOLO NON E' STATO SALVATO: %1 NON E' IN TABELLA.\rAggiungere il valore con "
                                   "\"+\" accanto alla casella.")
                        .arg(named.first())
                  : QStringLiteral("IL VEICOLO NON E' STATO SALVATO: %1 NON SONO IN TABELLA.\rAggiungere i valori con "
                                   "\"+\" accanto alle caselle.")
                        .arg(named.join(QStringLiteral(", "))));
        // The plate box stays as it was.
        m_combos[size_t(result.unknownLookups.first())]->setFocus();
        return false;
    }
    case VehicleSaveResult::DuplicatePlate:
        Alert(Duplicate);
        break;
    case VehicleSaveResult::NotStored:
        if (result.error->number() == DbCode::RowChanged && m_vehicle.isOpen())
            ShowChangedMeanwhile(shown);
        else
            Alert(QStringLiteral("IL VEICOLO NON E' STATO SALVATO: ") + FailureCause(*result.error) +
                  QStringLiteral(".\rI dati inseriti sono ancora nella scheda."));
        break;
    case VehicleSaveResult::Stored: {
        QVariant id;
        attempt([&] { id = m_vehicle.Fields(u"ID_CNT").Value(); });
        Changes().announce(QStringLiteral("VEICOLI"), id);
        lockPlate(true);
        ClearVehicleForm();
        Text4->setFocus();
        FillVehicleList();
        return true;
    }
    }
    lockPlate(false);
    txtFields[1]->setFocus();
    return false;
}

// Another workstation changed the vehicle since it was read: the stored row is read again and
// shown with the boxes the user changed kept as typed, and the user is told which boxes both
// changed. The next save writes only what the user changed.
void VehicleForm::ShowChangedMeanwhile(const ShownVehicle& typed)
{
    QStringList conflicts;
    if (!ReadShownVehicleAgain(typed, conflicts)) {
        // Gone from the table: the form keeps what it shows, and saving again adds it anew.
        forgetVehicle();
        Alert(QStringLiteral("IL VEICOLO NON E' STATO SALVATO: E' STATO ELIMINATO DA UN'ALTRA POSTAZIONE.\r"
                             "I dati inseriti sono ancora nella scheda: SALVA lo inserisce di nuovo."));
        return;
    }
    QStringList captions;
    for (const QString& name : conflicts)
        captions << m_captions.value(name, name);
    Alert(RowMergedMessage(captions));
}

bool VehicleForm::ReadShownVehicleAgain(const ShownVehicle& typed, QStringList& conflicts)
{
    const ShownVehicle read = m_read;
    QVariant id;
    DbRecordset stored;
    qint32 count = 0;
    attempt([&] {
        id = m_vehicle.Fields(u"ID_CNT").Value();
        OpenVehicle(stored, m_db, id);
        count = stored.RecordCount();
    });
    if (count <= 0)
        return false;
    ClearVehicleForm();
    m_vehicle = std::move(stored);
    ShowScreen(ReadVehicle(m_db, m_vehicle, m_lookups), true);
    const ShownVehicle storedShown = Screen();
    const MergedRow<ShownVehicle> merged = MergeStoredRow(read, typed, storedShown);
    ShowScreen(merged.shown, false);
    m_read = storedShown;
    SetRatingBars();
    ShowStockStatus();
    conflicts = merged.conflicts;
    return true;
}

void VehicleForm::SaveClicked()
{
    if (SaveVehicle())
        FillVehicleList();
}

void VehicleForm::DeleteVehicle()
{
    if (!m_vehicle.isOpen()) {
        Alert(Controls::textOf(txtFields[1]).trimmed().isEmpty()
                  ? QStringLiteral("NESSUN VEICOLO E' MOSTRATO: NON C'E' NULLA DA ELIMINARE.")
                  : QStringLiteral("IL VEICOLO NON E' ANCORA STATO SALVATO: NON C'E' NULLA DA ELIMINARE."));
        return;
    }
    // An invoice issued is kept for years, and with it the vehicle it names.
    int documents = 0;
    if (const auto failure =
            attempt([&] { documents = DocumentsNamingVehicle(m_db, m_vehicle.Fields(u"ID_CNT").Value()); })) {
        Alert(QStringLiteral("IL VEICOLO NON E' STATO ELIMINATO: ") + FailureCause(*failure) + u'.');
        return;
    }
    if (documents > 0) {
        Alert(QStringLiteral("IL VEICOLO NON PUO' ESSERE ELIMINATO: E' NOMINATO IN UNA FATTURA EMESSA, CHE VA "
                             "CONSERVATA."));
        return;
    }
    if (AskBox(QStringLiteral("Elimino l'articolo ?"), QStringLiteral("SI"), QStringLiteral("NO"), QString(),
               QString()) == 2)
        return;
    QVariant id;
    if (const auto failure = attempt([&] {
            id = m_vehicle.Fields(u"ID_CNT").Value();
            ::DeleteVehicle(m_db, m_vehicle);
        })) {
        Alert(QStringLiteral("IL VEICOLO NON E' STATO ELIMINATO: ") + FailureCause(*failure) + u'.');
        return;
    }
    Changes().announce(QStringLiteral("VEICOLI"), id);
    ClearVehicleForm();
    Text4->clear();
    Controls::setTextOf(txtFields[1], QStringLiteral(" "));
    Text4->setFocus();
    FillVehicleList();
}

// The copy is a new vehicle: the next save adds it with everything the form shows.
void VehicleForm::DuplicateVehicle()
{
    if (Controls::textOf(txtFields[1]).trimmed().isEmpty())
        return;
    lockPlate(false);
    forgetVehicle();
    Controls::setTextOf(txtFields[1], QString());
    txtFields[1]->setFocus();
}

void VehicleForm::FindVehicle(const QString& text)
{
    if (text.isEmpty())
        return;
    ClearVehicleForm();
    std::optional<FoundVehicle> found;
    if (const auto failure = attempt([&] { found = SearchVehicles(m_db, text); })) {
        Alert(QStringLiteral("RICERCA NON RIUSCITA: ") + FailureCause(*failure) + u'.');
        Text4->setFocus();
        return;
    }
    if (found) {
        LoadVehicle(found->id);
        Text4->setText(found->plate);
        Text4->setFocus();
        return;
    }
    if (AskBox(QStringLiteral("ARTICOLO NON TROVATO: LO VUOI INSERIRE"), QStringLiteral("SI"), QStringLiteral("NO"),
               QString(), QString()) == 1) {
        NewVehicle();
    } else {
        Text4->clear();
        Text4->setFocus();
    }
}

void VehicleForm::PrintSheet()
{
    if (!showsVehicle()) {
        Alert(QStringLiteral("NESSUN VEICOLO E' MOSTRATO: NON C'E' NULLA DA STAMPARE."));
        return;
    }
    QStringList equipment;
    for (int i = 0; i < TreeM->topLevelItemCount(); ++i)
        if (TreeM->topLevelItem(i)->checkState(0) == Qt::Checked)
            equipment << TreeM->topLevelItem(i)->text(0);
    if (!PrintVehicleSheet(SheetOf(Screen(), equipment)))
        Alert(QStringLiteral("LA SCHEDA TECNICA NON E' STATA CREATA: IMPOSSIBILE SCRIVERE NELLA CARTELLA ARCHIVIO "
                             "\"%1\".")
                  .arg(Session().ArchivePath));
    TellUnshownDocument();
}

void VehicleForm::ShowPhotos()
{
    if (!showsVehicle()) {
        Alert(QStringLiteral("NESSUN VEICOLO E' MOSTRATO: NON CI SONO FOTO DA GESTIRE."));
        return;
    }
    QVariant id;
    if (m_vehicle.isOpen())
        attempt([&] { id = m_vehicle.Fields(u"ID_CNT").Value(); });
    PhotoManager::Open(this, Controls::textOf(txtFields[1]), id);
}

void VehicleForm::OpenSale()
{
    if (!m_vehicle.isOpen()) {
        Alert(showsVehicle()
                  ? QStringLiteral("IL VEICOLO NON E' ANCORA STATO SALVATO: PREMERE SALVA PRIMA DI VENDERLO.")
                  : QStringLiteral("NESSUN VEICOLO E' MOSTRATO: CERCARE IL VEICOLO DA VENDERE."));
        return;
    }
    // The invoice names the vehicle as stored.
    if (!ChangedValues(m_read, Screen()).isEmpty()) {
        Alert(QStringLiteral("IL VEICOLO HA MODIFICHE NON SALVATE: PREMERE SALVA PRIMA DI VENDERLO."));
        return;
    }
    QVariant id;
    attempt([&] { id = m_vehicle.Fields(u"ID_CNT").Value(); });
    SaleWindow sale(id, this);
    sale.exec();
}

void VehicleForm::OpenStock()
{
    StockAgeWindow stock(this);
    if (stock.exec() != Accepted || stock.chosen().isNull())
        return;
    ClearVehicleForm();
    LoadVehicle(stock.chosen());
}

void VehicleForm::ShowStockStatus()
{
    lblGiacenza->clear();
    lblVenduto->clear();
    if (!m_vehicle.isOpen())
        return;
    QDate loaded;
    QDate sold;
    std::optional<SoldMark> sale;
    attempt([&] {
        loaded = m_vehicle.Fields(u"DCARICO").Value().toDate();
        sold = m_vehicle.Fields(u"DVENDITA").Value().toDate();
        sale = SaleOf(m_db, m_vehicle.Fields(u"ID_FATTURA").Value());
    });
    if (const std::optional<qint64> days = DaysInStock(loaded, sold, Session().Today))
        lblGiacenza->setText(
            (sold.isValid() ? QStringLiteral("RIMASTO IN STOCK %1 GIORNI") : QStringLiteral("IN STOCK DA %1 GIORNI"))
                .arg(*days));
    if (sale)
        lblVenduto->setText(
            QStringLiteral("VENDUTO IL %1 A %2 - FATTURA N. %3").arg(TextOf(sale->date), sale->buyer, sale->number));
}
