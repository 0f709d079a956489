/*
 * Runs the vehicle dialog. It builds every control from the place tables and binds each box, tick,
 * date and combo to a member of ShownVehicle, so Screen() reads the whole form into one
 * ShownVehicle and ShowScreen() writes one back. Three such values drive editing: m_read is the
 * vehicle as read from the store, m_settled is what the form showed when it last settled, and
 * Screen() is what it shows now. Saving hands m_read and the screen to the store routine, while
 * closing compares m_settled with the screen. m_vehicle is the open record, and TableChanged
 * applies changes announced elsewhere to the list, the combos, the equipment tree and the vehicle
 * shown.
 */
#include "gui/vehicles/VehicleForm.h"

#include "core/sales/Sale.h"
#include "core/shell/Clock.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/TableChanges.h"
#include "core/vehicles/Equipment.h"
#include "core/vehicles/VehicleSearch.h"
#include "core/vehicles/VehicleSheet.h"
#include "gui/lookups/LookupEditor.h"
#include "gui/photos/PhotoManager.h"
#include "gui/purchases/PurchaseWindow.h"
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
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

// How a text place is built: Lines makes a multi-line text area, and the other three make a
// one-line box aligned left, right or centred.
enum class Box { Line, RightLine, CentredLine, Lines };

// One row of Place::Texts. It gives the box its object name, the ShownVehicle member it shows, its
// geometry, its caption, its kind and the maximum length handed to the Controls factory.
struct TextPlace {
    const char* name;
    // A pointer to member, so Screen() and ShowScreen() copy every box with one loop over m_texts
    // instead of one line per field.
    QString ShownVehicle::*value;
    QRect place;
    const char* label; // the caption above it
    Box kind;
    // Passed unchanged to newTextBox or newTextArea. The vehicle number row gives 0 here.
    int maxLength;
};

// One lookup combo. lookup indexes both Lookups and m_combos, top is its y (the x is
// Place::ComboLeft), addButton names its "+" button and editor configures the window that button
// opens.
struct ComboPlace {
    Lookup::Index lookup;
    const char* name;
    const char* label;
    int top;
    const char* addButton;
    const LookupEditorConfig* editor;
};

// One button of the bottom row. control is the VehicleForm member that receives the button, and
// left is its x, since every one stands at Place::CommandTop.
struct CommandPlace {
    QPushButton* VehicleForm::*control;
    const char* name;
    const char* caption;
    int left;
};

// Places at 96 dpi.
namespace Place {
// Applied with setFixedSize, so the window cannot be resized and every place below stays valid.
constexpr QSize Window{926, 647};
constexpr QRect searchBox{15, 21, 210, 25};
// A box's index in txtFields comes from the number in its name, not from its row here. For example
// "txtFields(7)" is the displacement box and lands at index 7, while the rows without that pattern
// are fetched by name.
constexpr TextPlace Texts[] = {
    {"txtFields(1)", &ShownVehicle::plate, {15, 67, 210, 25}, "TARGA:", Box::Line, 20},
    {"txtFields(2)", &ShownVehicle::description, {15, 114, 405, 62}, "DESCRIZIONE:", Box::Lines, 150},
    {"txtFields(0)", &ShownVehicle::mileage, {15, 202, 157, 25}, "KM:", Box::RightLine, 9},
    {"txtFields(3)", &ShownVehicle::chassis, {15, 296, 157, 25}, "TELAIO:", Box::Line, 25},
    {"txtFields(7)", &ShownVehicle::displacement, {15, 343, 157, 25}, "CILINDRATA:", Box::RightLine, 5},
    {"Text3", &ShownVehicle::horsePower, {15, 391, 92, 25}, "POTENZA HP:", Box::RightLine, 6},
    {"Text5", &ShownVehicle::kilowatts, {111, 391, 61, 25}, "KW:", Box::RightLine, 9},
    {"Text9", &ShownVehicle::price, {15, 437, 157, 25}, "PREZZO:", Box::RightLine, 9},
    {"txtFields(4)", &ShownVehicle::engine, {15, 484, 157, 24}, "MOTORE:", Box::Lines, 150},
    {"txtFields(8)", &ShownVehicle::priceQuality, {16, 537, 51, 24}, nullptr, Box::CentredLine, 5},
    {"txtFields(9)", &ShownVehicle::rating, {227, 537, 51, 24}, nullptr, Box::CentredLine, 5},
    {"txtFields(5)", &ShownVehicle::number, {375, 20, 51, 25}, nullptr, Box::CentredLine, 0},
    {"txtFields(6)", &ShownVehicle::notes, {437, 468, 478, 94}, "NOTE:", Box::Lines, 255},
};
constexpr QRect registrationDateBox{15, 250, 157, 24};
constexpr QRect loadDateBox{177, 485, 115, 24};
constexpr QRect inspectionDateBox{305, 485, 115, 24};
constexpr QRect priceQualityBar{69, 537, 131, 24};
constexpr QRect ratingBar{281, 537, 131, 24};
// Top-left corners only: the labels are built with an empty size.
constexpr QPoint RatingLabel{16, 519};
constexpr QPoint OverallLabel{227, 519};
constexpr int CheckLeft = 235;
constexpr QSize Check{132, 16};
constexpr int ComboLeft = 177;
constexpr QSize Combo{202, 24};
constexpr int AddLeft = 384;
constexpr QSize Add{36, 24};
constexpr QRect vehicleGrid{438, 9, 477, 196};
// The widths of the grid's three columns, applied in order by the loop in buildControls, which
// reads exactly three entries.
constexpr int ListWidths[] = {33, 107, 320};
constexpr QRect equipmentTree{438, 230, 478, 211};
// In the free space right of the captions "ACCESSORI:" and "NOTE:".
constexpr QRect stockDaysLabel{526, 208, 202, 20};
constexpr QRect purchaseButton{730, 206, 83, 22};
constexpr QRect stockAgeButton{815, 206, 100, 22};
constexpr QRect soldLabel{490, 446, 425, 20};
constexpr int CommandTop = 570;
// Each button is 111 px wide, and their left edges in the commands table step by about 115 px,
// leaving a gap of about 4 px.
constexpr QSize Command{111, 66};
// Each caption stands this far above its control, at the same left edge.
constexpr int LabelRise = 18;
} // namespace Place

// The colour of the search prompt. It stays while typing too, since showSearchBox changes only the
// font and the text.
constexpr QColor Grey{128, 128, 128};
constexpr QColor AddFace{224, 224, 224};
// RefreshEquipmentTree finds the stored mark by comparing a node's foreground with this colour, so
// no other node colour may equal it.
constexpr QColor Stored{192, 0, 0}; // equipment ticked at load

// Shown whenever the search box is not in typing mode; showSearchBox puts it back on every change
// of mode.
const QString SearchPrompt = QStringLiteral("DIGITARE TARGA E PREMERE INVIO");
const QString Required = QStringLiteral("DATO OBBLIGATORIO");
// Used both by the Enter check of the plate box and by a save refused for a duplicate plate.
const QString Duplicate = QStringLiteral("CODICE GIA' PRESENTE IN ARCHIVIO");

// The caption the user knows a box by: its label without the colon.
QString captionOf(const char* label)
{
    // The labels are plain ASCII, so Latin-1 reads them as written. For example "TARGA:" becomes
    // "TARGA".
    QString caption = QString::fromLatin1(label);
    // Only one trailing colon is removed; a label without one comes back unchanged.
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption;
}

// A bar takes the number its text starts with when it is a rating from 1 to 10. A progress bar
// repaints at once on a new value, and with it whatever else of the window is waiting to be
// drawn; held, it is drawn with the rest when the window next paints.
void setRating(QProgressBar* bar, const QString& text)
{
    const double rating = LeadingNumber(text);
    // int() cuts the decimals, so a text read as 7.9 sets 7. Anything below 1, including the 0 the
    // validator allows for "none", or above 10 leaves the bar as it is, and an equal value skips
    // setValue and its repaint.
    if (rating < 1 || rating > 10 || bar->value() == int(rating))
        return;
    // Turning updates back on only schedules a paint, which is what holds the new value until the
    // window's next paint.
    bar->setUpdatesEnabled(false);
    bar->setValue(int(rating));
    bar->setUpdatesEnabled(true);
}

} // namespace

// m_db is taken once from the session, and every read and write of this form goes through it.
VehicleForm::VehicleForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(Session().Connection)
{
    // The object name, title and fixed size are set before the controls exist, and paintForm gives
    // the form the palette and font that the children inherit.
    setObjectName(QStringLiteral("Veicol"));
    setWindowTitle(QStringLiteral("GESTIONE VEICOLI"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::DarkRed);

    // buildControls sets every pointer that wireCommands and the fills below use, so it must run
    // first.
    buildControls();
    wireCommands();
    installEnterPressesNoButton(this);

    // Each fill wraps its read in attempt, so a table that cannot be read leaves its control empty
    // and the form still opens.
    FillVehicleList();
    for (int lookup : {Lookup::Brand, Lookup::Type, Lookup::Category, Lookup::Fuel})
        FillLookupCombo(lookup);
    FillEquipmentTree();
    for (int lookup : {Lookup::Colour, Lookup::Model})
        FillLookupCombo(lookup);
    // The plate stays read-only until NewVehicle, DuplicateVehicle or a refused save unlocks it.
    lockPlate(true);
    // Takes the empty form as its settled state, so closing it untouched asks nothing.
    settle();
    // Changes stored by other windows reach TableChanged through this signal.
    connect(&Changes(), &TableChanges::changed, this, &VehicleForm::TableChanged);
    // The form opens ready for typing a plate.
    searchBox->setFocus();
    // Sets m_searchTyping before any focus event arrives. The FocusIn that comes when the window
    // activates carries ActiveWindowFocusReason, and with typing already on, the event filter
    // leaves the box alone.
    showSearchBox(true);
    Theme::centreOnScreen(this);
}

// Creates every control, records its binding in m_texts, m_flags, m_dates or m_combos, fills
// m_captions keyed by FieldName for the save and merge messages, and ends by setting the Tab
// order.
void VehicleForm::buildControls()
{
    // The caption is passed with an empty size at the given point, which is its top-left corner.
    auto label = [this](const char* caption, QPoint at) {
        Controls::newLabel(this, QString::fromLatin1(caption), QRect(at, QSize()));
    };
    // For example the search box at (15, 21) gets its caption at (15, 3), LabelRise pixels higher.
    auto labelAbove = [&](const char* caption, const QRect& place) {
        label(caption, place.topLeft() - QPoint(0, Place::LabelRise));
    };

    // The search box gets the prompt look here; showSearchBox switches it between the prompt and
    // typing.
    searchBox = Controls::newTextBox(this, QStringLiteral("Text4"), Place::searchBox);
    searchBox->setFont(Theme::font(8.25, false, true));
    QPalette grey = searchBox->palette();
    grey.setColor(QPalette::Text, Grey);
    searchBox->setPalette(grey);
    searchBox->setText(SearchPrompt);
    // The event filter turns Enter here into a search and handles the prompt on focus changes.
    searchBox->installEventFilter(this);
    labelAbove("RICERCA >", Place::searchBox);

    // Maps each object name to its box so the named members can be filled after the loop; a name
    // missing from the table gives nullptr through value().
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
        // Places without a caption get no label and no m_captions entry here; the two rating boxes
        // get theirs after the loop.
        if (place.label) {
            labelAbove(place.label, place.place);
            // The key is the ShownVehicle field name, the same name the merge's conflict list and
            // the save's messages look up.
            m_captions.insert(FieldName(place.value), captionOf(place.label));
        }
        boxes.insert(name, box);
        // The order of m_texts follows Place::Texts, and Screen() and ShowScreen() walk it in that
        // order.
        m_texts.push_back({box, place.value});
        // Every text box goes through the form's event filter, so enterKey sees its Enter.
        box->installEventFilter(this);
        installSelectAllOnArrival(box);
    }
    // Ten indices are looked up by name, and an index with no "txtFields(N)" row would hold
    // nullptr.
    for (int i = 0; i < int(txtFields.size()); ++i)
        txtFields[size_t(i)] = boxes.value(QStringLiteral("txtFields(%1)").arg(i));
    // These three are built by the one-line branch, which is what makes the cast hold.
    horsePowerBox = static_cast<QLineEdit*>(boxes.value(QStringLiteral("Text3")));
    kilowattsBox = static_cast<QLineEdit*>(boxes.value(QStringLiteral("Text5")));
    priceBox = static_cast<QLineEdit*>(boxes.value(QStringLiteral("Text9")));
    // Horse power and kilowatts take the numeric filter, while the price takes the amount handling
    // instead.
    for (QLineEdit* box : {horsePowerBox, kilowattsBox})
        installNumericFilter(box);
    // The price box is set up by installAmountBox; SaveVehicle reports a price it cannot read as
    // an amount.
    installAmountBox(priceBox);
    // Typed in capitals, as the plate; the notes keep what is typed.
    for (int i : {1, 2, 3, 4, 7})
        installUpperCase(txtFields[size_t(i)]);
    // A rating from 0 (none) to 10, with decimals after "," or ".".
    static const QRegularExpression rating(QStringLiteral(R"((10([.,]0*)?|[0-9]([.,][0-9]{0,2})?)?)"));
    // The validator checks the whole text against the pattern, so "7,25" and "10,0" are accepted,
    // while "7,255" and "11" are refused while typing.
    for (int i : {8, 9}) {
        auto* box = static_cast<QLineEdit*>(txtFields[size_t(i)]);
        box->setValidator(new QRegularExpressionValidator(rating, box));
    }
    // The two rating boxes have no caption in Place::Texts, so their names for the messages are
    // given here.
    m_captions.insert(FieldName(&ShownVehicle::priceQuality), QStringLiteral("RAPP.PREZZO/QUALITA'"));
    m_captions.insert(FieldName(&ShownVehicle::rating), QStringLiteral("VALUTAZIONE"));

    // The vehicle number is shown, never edited.
    auto* number = static_cast<QLineEdit*>(txtFields[5]);
    // Read-only and without focus, the number box is never a Tab stop or an edit target, and the
    // pink base marks it apart from the white boxes.
    number->setReadOnly(true);
    number->setFocusPolicy(Qt::NoFocus);
    QPalette pink = number->palette();
    pink.setColor(QPalette::Base, Theme::ButtonRed);
    number->setPalette(pink);

    const QFont small = Theme::font(8.25);
    // The range 1 to 10 matches the values setRating accepts, and the text is hidden because the
    // rating box beside it already shows the number.
    auto bar = [this](const char* name, const QRect& place) {
        auto* progress = new QProgressBar(this);
        progress->setObjectName(QString::fromLatin1(name));
        progress->setGeometry(place);
        progress->setRange(1, 10);
        progress->setTextVisible(false);
        return progress;
    };
    priceQualityBar = bar("PB1", Place::priceQualityBar);
    ratingBar = bar("PB2", Place::ratingBar);
    Controls::newLabel(this, QStringLiteral("RAPP.PREZZO/QUALITA' (1-10):"), QRect(Place::RatingLabel, QSize()))
        ->setFont(small);
    Controls::newLabel(this, QStringLiteral("VALUTAZIONE (1-10):"), QRect(Place::OverallLabel, QSize()))
        ->setFont(small);

    // Builds one tick. It stores the box in the VehicleForm member given by pointer, binds it to a
    // ShownVehicle flag in m_flags and names it in m_captions by its own caption.
    auto check = [&](QCheckBox* VehicleForm::*control, const char* name, bool ShownVehicle::*value, const char* caption,
                     int top) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(QRect(QPoint(Place::CheckLeft, top), Place::Check));
        box->setFont(small);
        // Drawn in the system's window colours, not the form's.
        QPalette system = box->palette();
        // Only the window colours are copied from the application palette, and autofill paints
        // that background over the form's red.
        system.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
        system.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
        box->setPalette(system);
        box->setAutoFillBackground(true);
        // Storing through the pointer to member fills newCheck, companyCarCheck and the others
        // from this one lambda.
        this->*control = box;
        m_flags.push_back({box, value});
        m_captions.insert(FieldName(value), QString::fromLatin1(caption));
    };
    check(&VehicleForm::newCheck, "Check4", &ShownVehicle::isNew, "NUOVA", 10);
    check(&VehicleForm::companyCarCheck, "Check3", &ShownVehicle::companyCar, "AZIENDALE", 30);
    check(&VehicleForm::showcaseCheck, "Check2", &ShownVehicle::showcase, "VETRINA ON LINE", 50);
    check(&VehicleForm::rentalCheck, "Check1", &ShownVehicle::rental, "NOLEGGIO", 70);
    check(&VehicleForm::warrantyCheck, "Check5", &ShownVehicle::warranty, "GARANZIA", 91);

    // Rows are built in this order, but each combo lands in m_combos at its lookup index, so the
    // table order does not matter.
    const ComboPlace combos[] = {
        {Lookup::Brand, "March", "MARCA:", 203, "Command12", &LookupEditors::Marc},
        {Lookup::Category, "DGCat", "CATEGORIA:", 250, "Command13", &LookupEditors::Causal},
        {Lookup::Colour, "DcCLR", "COLORE:", 297, "Command4", &LookupEditors::CLR},
        {Lookup::Type, "TipM", "TIPO:", 343, "Command15", &LookupEditors::TIPO},
        {Lookup::Fuel, "DGAlim", "ALIMENTAZIONE:", 391, "Command20", &LookupEditors::Alimentaz},
        {Lookup::Model, "DGMod", "MODELLO:", 437, "Command3", &LookupEditors::frmMOD},
    };
    // The style hint lets Qt pick a sans serif face where that family is missing.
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
        // NoInsert keeps Enter from adding the typed text to the list; a value not in the table is
        // reported by the save.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The text stays as typed: completing it would change what the save looks up.
        combo->setCompleter(nullptr);
        labelAbove(place.label, at);
        // The caption is keyed by the ShownVehicle member that shows the lookup, so the
        // UnknownLookup message finds it.
        m_captions.insert(FieldName(Lookups[size_t(place.lookup)].shown), captionOf(place.label));
        m_combos[size_t(place.lookup)] = combo;

        auto* add = Controls::newButton(this, QString::fromLatin1(place.addButton), QStringLiteral("+"),
                                        QRect(QPoint(Place::AddLeft, place.top), Place::Add), AddFace, addFont);
        add->setToolTip(QStringLiteral("Aggiunge in tabella"));
        QPalette black = add->palette();
        black.setColor(QPalette::ButtonText, Qt::black);
        add->setPalette(black);
        m_addButtons[size_t(place.lookup)] = add;
        // Copied out of the loop row, so the lambda keeps its own values after the table goes out
        // of scope.
        const LookupEditorConfig* editor = place.editor;
        const int lookup = place.lookup;
        // The combo keeps its text, or takes the one the user added in the editor.
        connect(add, &QPushButton::clicked, this, [this, editor, lookup] {
            // Modal, so the refresh runs only after the editor closes.
            LookupEditor editorWindow(*editor, this);
            editorWindow.exec();
            // The refresh keeps the text typed; a value the user added then replaces it on the
            // next line.
            RefreshLookupCombo(lookup);
            if (!editorWindow.added().isNull())
                m_combos[size_t(lookup)]->setEditText(editorWindow.added());
        });
    }
    // The named members point to the same combos and buttons as the arrays, for the Tab order and
    // the Enter checks.
    brandCombo = m_combos[Lookup::Brand];
    categoryCombo = m_combos[Lookup::Category];
    colourCombo = m_combos[Lookup::Colour];
    typeCombo = m_combos[Lookup::Type];
    fuelCombo = m_combos[Lookup::Fuel];
    modelCombo = m_combos[Lookup::Model];
    addBrandButton = m_addButtons[Lookup::Brand];
    addCategoryButton = m_addButtons[Lookup::Category];
    addColourButton = m_addButtons[Lookup::Colour];
    addTypeButton = m_addButtons[Lookup::Type];
    addFuelButton = m_addButtons[Lookup::Fuel];
    addModelButton = m_addButtons[Lookup::Model];
    // The combo has the keyboard focus, not its edit box.
    for (QComboBox* combo : {brandCombo, colourCombo})
        combo->installEventFilter(this);

    // Every picker starts at today's date; NewVehicle and ShowScreen set the real values.
    auto picker = [&](const char* name, QDate ShownVehicle::*value, const QRect& place, const char* caption) {
        auto* date = new DatePicker(this);
        date->setDate(Today());
        date->setObjectName(QString::fromLatin1(name));
        date->setGeometry(place);
        labelAbove(caption, place);
        m_dates.push_back({date, value});
        m_captions.insert(FieldName(value), captionOf(caption));
        return date;
    };
    registrationDateBox = picker("DTim", &ShownVehicle::registration, Place::registrationDateBox, "IMMATRICOLAZIONE:");
    loadDateBox = picker("DTP1", &ShownVehicle::loaded, Place::loadDateBox, "CARICO:");
    inspectionDateBox = picker("DTP2", &ShownVehicle::inspection, Place::inspectionDateBox, "REVISIONE:");

    // The grid only shows the list; FillVehicleList refreshes the model, and keyAt turns a row
    // into the vehicle key.
    m_list = new VehicleList(this);
    vehicleGrid = new QTableView(this);
    vehicleGrid->setObjectName(QStringLiteral("MSF1"));
    vehicleGrid->setGeometry(Place::vehicleGrid);
    vehicleGrid->setModel(m_list);
    vehicleGrid->verticalHeader()->hide();
    // Fixed 18 px rows and fixed column widths keep the three columns at Place::ListWidths.
    vehicleGrid->verticalHeader()->setDefaultSectionSize(18);
    vehicleGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vehicleGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < 3; ++column)
        vehicleGrid->setColumnWidth(column, Place::ListWidths[column]);
    // One whole row at a time and no editing, so a double click always means "open this vehicle".
    vehicleGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    vehicleGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    vehicleGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vehicleGrid->setWordWrap(false);
    // Tab leaves the list for the next control; the arrow keys move inside it.
    vehicleGrid->setTabKeyNavigation(false);
    vehicleGrid->setFont(Theme::font(8.25, false));

    // A flat list of checkable nodes with no branch marks, filled by FillEquipmentTree.
    equipmentTree = new QTreeWidget(this);
    equipmentTree->setObjectName(QStringLiteral("TreeM"));
    equipmentTree->setGeometry(Place::equipmentTree);
    equipmentTree->setHeaderHidden(true);
    equipmentTree->setRootIsDecorated(false);
    equipmentTree->setFont(Theme::font(8.25));
    labelAbove("ACCESSORI:", Place::equipmentTree);
    m_captions.insert(FieldName(&ShownVehicle::equipment), captionOf("ACCESSORI:"));

    // Each button is placed at its left edge and stored in its member through the pointer, like
    // the ticks above.
    const CommandPlace commands[] = {
        {&VehicleForm::newButton, "CmdNew", "NUOVO", 7},
        {&VehicleForm::saveButton, "CmdRefresh", "SALVA", 121},
        {&VehicleForm::deleteButton, "CmdDelete", "ELIMINA", 236},
        {&VehicleForm::duplicateButton, "Command9", "DUPLICA", 351},
        {&VehicleForm::printButton, "Command29", "STAMPA", 466},
        {&VehicleForm::invoiceButton, "Command1", "FATTURA\nELETTRONICA", 581},
        {&VehicleForm::photosButton, "Command2", "GESTIONE\nFOTO", 695},
        {&VehicleForm::closeButton, "CmdClose", "FINE", 811},
    };
    for (const CommandPlace& place : commands) {
        auto* button = Controls::newButton(this, QString::fromLatin1(place.name), QString::fromLatin1(place.caption),
                                           QRect(QPoint(place.left, Place::CommandTop), Place::Command),
                                           Theme::ButtonRed, Theme::font(9.75));
        // Black captions on the ButtonRed faces, set after newButton so they override its palette.
        QPalette black = button->palette();
        black.setColor(QPalette::ButtonText, Qt::black);
        button->setPalette(black);
        this->*place.control = button;
    }
    // With the filter on the save button, Enter on it saves at once through enterKey.
    saveButton->installEventFilter(this);

    // A copy of the form's palette with light yellow captions for the two status labels.
    QPalette yellow = palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    // Both labels start empty, and ShowStockStatus fills them when a stored vehicle is shown.
    stockDaysLabel = Controls::newLabel(this, QString(), Place::stockDaysLabel);
    stockDaysLabel->setObjectName(QStringLiteral("lblGiacenza"));
    soldLabel = Controls::newLabel(this, QString(), Place::soldLabel);
    soldLabel->setObjectName(QStringLiteral("lblVenduto"));
    for (QLabel* label : {stockDaysLabel, soldLabel}) {
        label->setPalette(yellow);
        label->setFont(Theme::font(8.25));
    }
    // Both small buttons open their own windows through OpenStock and OpenPurchase.
    stockAgeButton = Controls::newButton(this, QStringLiteral("cmdGiacenze"), QStringLiteral("GIACENZE..."),
                                         Place::stockAgeButton, Theme::ButtonRed, Theme::font(8.25));
    stockAgeButton->setToolTip(QStringLiteral("I veicoli in stock da piu' di un certo numero di giorni"));
    purchaseButton = Controls::newButton(this, QStringLiteral("cmdAcquisto"), QStringLiteral("ACQUISTO..."),
                                         Place::purchaseButton, Theme::ButtonRed, Theme::font(8.25));
    purchaseButton->setToolTip(
        QStringLiteral("Da chi e come e' stato acquistato il veicolo, i suoi costi e il margine"));
    // Outside the form's Tab order, which stays as it was.
    for (QPushButton* button : {stockAgeButton, purchaseButton})
        button->setFocusPolicy(Qt::ClickFocus);

    // The Tab order, which differs from the screen layout. For example the "+" buttons come after
    // the notes, in the order brand, type, fuel, colour, model, category.
    QWidget* const order[] = {searchBox,       txtFields[1],    txtFields[2],    txtFields[0],      registrationDateBox,
                              txtFields[3],    txtFields[7],    horsePowerBox,   kilowattsBox,      priceBox,
                              txtFields[4],    txtFields[8],    brandCombo,      categoryCombo,     colourCombo,
                              typeCombo,       fuelCombo,       modelCombo,      loadDateBox,       inspectionDateBox,
                              txtFields[9],    equipmentTree,   txtFields[6],    addBrandButton,    addTypeButton,
                              addFuelButton,   addColourButton, addModelButton,  addCategoryButton, newCheck,
                              companyCarCheck, rentalCheck,     showcaseCheck,   warrantyCheck,     vehicleGrid,
                              photosButton,    invoiceButton,   duplicateButton, closeButton,       deleteButton,
                              newButton,       saveButton,      printButton};
    // Each pair is chained in turn, so order[0] leads to order[1], order[1] to order[2], and so on
    // to the print button.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Connects each button to its command, the grid's double click to loading by key, and the rating
// boxes' edits to the bars.
void VehicleForm::wireCommands()
{
    connect(newButton, &QPushButton::clicked, this, &VehicleForm::NewVehicle);
    // The save reads the list again at its end, and only what changed: a second read right after
    // it would show the same.
    connect(saveButton, &QPushButton::clicked, this, &VehicleForm::SaveVehicle);
    connect(deleteButton, &QPushButton::clicked, this, &VehicleForm::DeleteVehicle);
    connect(duplicateButton, &QPushButton::clicked, this, &VehicleForm::DuplicateVehicle);
    connect(printButton, &QPushButton::clicked, this, &VehicleForm::PrintSheet);
    connect(photosButton, &QPushButton::clicked, this, &VehicleForm::ShowPhotos);
    connect(invoiceButton, &QPushButton::clicked, this, &VehicleForm::OpenSale);
    connect(stockAgeButton, &QPushButton::clicked, this, &VehicleForm::OpenStock);
    connect(purchaseButton, &QPushButton::clicked, this, &VehicleForm::OpenPurchase);
    connect(closeButton, &QPushButton::clicked, this, &VehicleForm::CloseForm);
    // By its key: a search by the row's plate could find another vehicle whose plate begins alike.
    connect(vehicleGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A row without a key gives a null value and nothing happens; LoadVehicle alerts on its
        // own failures.
        const QVariant id = m_list->keyAt(index.row());
        if (id.isNull() || !LoadVehicle(id))
            return;
        searchBox->setText(Controls::textOf(txtFields[1]));
        searchBox->setFocus();
    });
    // The bars follow what is typed; a vehicle shown sets them once, when all its boxes are filled:
    // a bar repaints at once, and with it whatever else has changed so far.
    for (QWidget* rating : {txtFields[8], txtFields[9]})
        connect(static_cast<QLineEdit*>(rating), &QLineEdit::textEdited, this, &VehicleForm::SetRatingBars);
}

// The search box's own branch always returns through QDialog::eventFilter except for Enter, which
// it consumes after starting the search.
bool VehicleForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchBox) {
        // A message box taking the keyboard is no change of field: what was typed stays. The
        // prompt goes whenever the box gets the keyboard, also back from another window (a click
        // into an inactive form arrives so), so that typing never mixes with it.
        const auto reason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
        // The reason is read only for focus events, since the short circuit in the next line keeps
        // the cast away from any other event.
        const bool focusIn = event->type() == QEvent::FocusIn;
        // FocusIn and FocusOut switch the mode. A focus change caused by window activation or a
        // popup is ignored, so a message box does not wipe what was typed.
        const bool fieldChange = (focusIn || event->type() == QEvent::FocusOut) &&
                                 reason() != Qt::ActiveWindowFocusReason && reason() != Qt::PopupFocusReason;
        // A FocusIn of any reason while the prompt is showing also switches to typing, so the
        // prompt is cleared before the first key lands.
        if (fieldChange || (focusIn && !m_searchTyping))
            showSearchBox(focusIn);
        else if (isEnter(event)) {
            FindVehicle(searchBox->text());
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    // Every other watched control passes its Enter through enterKey, which decides whether the key
    // is consumed.
    if (isEnter(event) && enterKey(watched))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The Enter checks of the fields; true when the key is used up.
bool VehicleForm::enterKey(QObject* watched)
{
    // Only the save button and the description and engine boxes return true. The other checks
    // return false, so Enter still reaches the control after they alert or move on.
    if (watched == saveButton) {
        SaveVehicle();
        return true;
    }
    // The mileage is required: Enter on an empty box alerts and stays put.
    if (watched == txtFields[0]) {
        if (Controls::textOf(txtFields[0]).isEmpty())
            Alert(Required);
        else
            PressTab();
    } else if (watched == txtFields[1]) {
        bool exists = false;
        // A failed check leaves exists false, so the focus moves on as if the plate were new.
        attempt([&] { exists = PlateExists(m_db, Controls::textOf(txtFields[1])); });
        if (exists) {
            Alert(Duplicate);
            txtFields[1]->setFocus();
        } else {
            PressTab();
        }
    } else if (watched == txtFields[8] || watched == txtFields[9]) {
        // Above 10 it only alerts; otherwise the bars take the new values before the focus moves.
        if (LeadingNumber(Controls::textOf(static_cast<QWidget*>(watched))) > 10) {
            Alert(QStringLiteral("MAX 10"));
        } else {
            SetRatingBars();
            PressTab();
        }
    } else if (watched == txtFields[2] || watched == txtFields[4]) {
        // One paragraph: Enter moves on, as in the boxes around them.
        PressTab();
        return true;
    } else if (watched == horsePowerBox) {
        PressTab();
    } else if (watched == kilowattsBox) {
        if (kilowattsBox->text().isEmpty())
            Alert(Required);
        else
            PressTab();
    } else if (watched == brandCombo || watched == colourCombo) {
        // Spaces alone count as empty for the combos, while the kilowatts box is checked
        // untrimmed.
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
    // Typing uses 10 pt bold italic and the prompt 8.25 pt plain italic. The text is replaced on
    // every switch, so leaving the box drops what was typed.
    searchBox->setFont(typing ? Theme::font(10, true, true) : Theme::font(8.25, false, true));
    searchBox->setText(typing ? QString() : SearchPrompt);
    m_searchTyping = typing;
}

// Only the plate's read-only state changes; its text stays.
void VehicleForm::lockPlate(bool locked)
{
    static_cast<QLineEdit*>(txtFields[1])->setReadOnly(locked);
}

// Each bar follows its own box, and setRating ignores values outside 1 to 10.
void VehicleForm::SetRatingBars()
{
    setRating(priceQualityBar, Controls::textOf(txtFields[8]));
    setRating(ratingBar, Controls::textOf(txtFields[9]));
}

// The list is read whole when the form opens; after that only what changed is read again.
void VehicleForm::FillVehicleList()
{
    m_list->refresh(m_db);
}

// Returns false when the read fails, leaving both m_lookups and the combo as they were. On success
// the combo lists the new texts with nothing selected and an empty edit text, so callers that care
// restore the text themselves.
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
    // untouched is true when a stored vehicle is open and its combo still shows the text read at
    // load. After the refill the text comes again from the stored code, so a row renamed elsewhere
    // shows its new name and m_read follows, and the rename does not count as the user's change.
    const LookupDef& def = Lookups[size_t(lookup)];
    QComboBox* combo = m_combos[size_t(lookup)];
    QString text = combo->currentText();
    const bool untouched = m_vehicle.isOpen() && m_read.*def.shown == text;
    if (!FillLookupCombo(lookup))
        return;
    if (untouched) {
        QVariant code;
        attempt([&] { code = m_vehicle.Fields(QString::fromLatin1(def.column)).Value(); });
        // A code that no longer has a row in the table gives an empty text.
        text = m_lookups[size_t(lookup)].textOf(code).value_or(QString());
        m_read.*def.shown = text;
    }
    combo->setEditText(text);
}

// m_nodeIds runs parallel to the tree's rows: entry i is the equipment id of node i, which
// Screen() and ShowScreen() rely on. A failed read leaves both as they were.
void VehicleForm::FillEquipmentTree()
{
    QStringList texts;
    if (attempt([&] { texts = EquipmentNodeTexts(m_db); }))
        return;
    equipmentTree->clear();
    m_nodeIds.clear();
    for (const QString& text : texts) {
        auto* node = new QTreeWidgetItem(equipmentTree, QStringList(text));
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        node->setForeground(0, Qt::black);
        m_nodeIds.push_back(EquipmentIdOfNode(text));
    }
}

// The catalogue as it is now, keeping the ticks and the marks of the stored equipment.
void VehicleForm::RefreshEquipmentTree()
{
    // The ticks and the stored marks are remembered by equipment id, so they survive a catalogue
    // whose order or contents changed; ids no longer in the catalogue are dropped.
    QSet<int> ticked;
    QSet<int> stored;
    for (int i = 0; i < equipmentTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = equipmentTree->topLevelItem(i);
        const int id = EquipmentIdOfNode(node->text(0));
        if (node->checkState(0) == Qt::Checked)
            ticked.insert(id);
        // The stored mark is nothing but the foreground colour, so it is read back by comparing
        // with Stored.
        if (node->foreground(0).color() == Stored)
            stored.insert(id);
    }
    FillEquipmentTree();
    QList<int> read;
    for (int i = 0; i < equipmentTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = equipmentTree->topLevelItem(i);
        const int id = EquipmentIdOfNode(node->text(0));
        node->setCheckState(0, ticked.contains(id) ? Qt::Checked : Qt::Unchecked);
        if (stored.contains(id))
            node->setForeground(0, Stored);
        // m_read.equipment keeps only ids still in the catalogue, in the tree's order, so the save
        // does not see removed nodes as changes.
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
        // The vehicle is read again with the screen as the typed values, so boxes the user changed
        // keep their text; the merge result itself is not reported here.
        FillVehicleList();
        MergedRow<ShownVehicle> merged;
        // A vehicle that cannot be read now stays as shown: its next save meets the cause.
        if (m_vehicle.isOpen())
            attempt([&] { ReadShownVehicleAgain(Screen(), merged); });
    }
    // Table names of lookups and equipment are compared without case; the invoice table above is
    // compared exactly.
    for (size_t i = 0; i < Lookups.size(); ++i)
        if (table.compare(QLatin1String(Lookups[i].table), Qt::CaseInsensitive) == 0)
            RefreshLookupCombo(int(i));
    if (table.compare(QLatin1String("EQUIPAG"), Qt::CaseInsensitive) == 0)
        RefreshEquipmentTree();
}

// Everything the form shows of a vehicle; when asStored, the ticked equipment is marked as
// stored and the rest is not.
void VehicleForm::ShowScreen(const ShownVehicle& shown, bool asStored)
{
    // Writes every bound control. The combos take the text through setEditText, so a text missing
    // from the list still shows.
    for (const auto& [box, value] : m_texts)
        Controls::setTextOf(box, shown.*value);
    for (size_t i = 0; i < Lookups.size(); ++i)
        m_combos[i]->setEditText(shown.*Lookups[i].shown);
    for (const auto& [box, value] : m_flags)
        box->setChecked(shown.*value);
    for (const auto& [picker, value] : m_dates)
        picker->setValue(shown.*value);
    // Each node is changed only where it must be: every change is redrawn.
    const QSet<int> equipment(shown.equipment.cbegin(), shown.equipment.cend());
    for (int i = 0; i < equipmentTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = equipmentTree->topLevelItem(i);
        // The node's id comes from m_nodeIds, so the tree must not change between
        // FillEquipmentTree and here.
        const bool ticked = equipment.contains(m_nodeIds[size_t(i)]);
        if (node->checkState(0) != (ticked ? Qt::Checked : Qt::Unchecked))
            node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        const QColor colour = ticked ? Stored : QColor(Qt::black);
        // When not asStored, the colours stay as they were, so after a merge the marks still show
        // the stored equipment, not the merged ticks.
        if (asStored && node->foreground(0).color() != colour)
            node->setForeground(0, colour);
    }
}

// The reverse of ShowScreen: every bound control into one ShownVehicle, with the equipment as the
// ids of the ticked nodes in tree order.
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
    for (int i = 0; i < equipmentTree->topLevelItemCount(); ++i)
        if (equipmentTree->topLevelItem(i)->checkState(0) == Qt::Checked)
            shown.equipment << m_nodeIds[size_t(i)];
    return shown;
}

// There are three outcomes. A failed read alerts and leaves the form as it is. No row means the
// vehicle was deleted elsewhere, so the form is cleared and the list read again. Otherwise the
// record is shown. Only the last returns true.
bool VehicleForm::LoadVehicle(const QVariant& id)
{
    DbRecordset vehicle;
    qint32 count = 0;
    if (const auto failure = attempt([&] {
            OpenVehicle(vehicle, m_db, id);
            count = vehicle.RecordCount();
        })) {
        Alert(QStringLiteral("IL VEICOLO NON E' STATO LETTO: ") + FailureCause(*failure) + u'.');
        return false;
    }
    if (count <= 0) {
        ClearVehicleForm();
        Alert(QStringLiteral("IL VEICOLO NON E' PIU' IN ARCHIVIO: E' STATO ELIMINATO DA UN'ALTRA POSTAZIONE."));
        FillVehicleList();
        searchBox->setFocus();
        return false;
    }
    ShowVehicle(std::move(vehicle));
    return true;
}

// Takes ownership of the record. The count stays 0 when the record is closed or the count fails,
// and the form is then cleared as if nothing were found.
void VehicleForm::ShowVehicle(DbRecordset vehicle)
{
    m_vehicle = std::move(vehicle);
    qint32 count = 0;
    attempt([&] { count = m_vehicle.isOpen() ? m_vehicle.RecordCount() : 0; });
    if (count <= 0) {
        ClearVehicleForm();
        Alert(QStringLiteral("ARTICOLO NON TROVATO"));
        searchBox->setFocus();
        return;
    }
    // Marked as stored, so the ticked equipment shows in the Stored colour.
    ShowScreen(ReadVehicle(m_db, m_vehicle, m_lookups), true);
    // m_read is taken from the controls, not from ReadVehicle's result, so later comparisons with
    // Screen() compare values of the same form.
    m_read = Screen();
    settle();
    // The bars are set only after every box is filled, so their repaint comes once.
    SetRatingBars();
    ShowStockStatus();
    // Focus goes to the plate first, then the simulated Tab moves it to the next control in the
    // order.
    txtFields[1]->setFocus();
    PressTab();
}

// A stored vehicle, or a new one being typed.
bool VehicleForm::showsVehicle()
{
    // A plate of spaces counts as none.
    return m_vehicle.isOpen() || !Controls::textOf(txtFields[1]).trimmed().isEmpty();
}

// Drops the record and what was read while leaving the boxes as they are; ShowStockStatus then
// clears its labels because no record is open.
void VehicleForm::forgetVehicle()
{
    m_vehicle = DbRecordset();
    m_read = ShownVehicle();
    ShowStockStatus();
}

// Clears the record, the texts, the combos, the ticks and the equipment marks. The dates and the
// bars keep their values.
void VehicleForm::ClearVehicleForm()
{
    forgetVehicle();
    for (QWidget* box : txtFields)
        Controls::setTextOf(box, QString());
    // These three line edits are not in txtFields, so they are cleared on their own.
    for (QLineEdit* box : {horsePowerBox, kilowattsBox, priceBox})
        box->clear();
    for (QComboBox* combo : m_combos)
        combo->setEditText(QString());
    for (QCheckBox* box : {rentalCheck, showcaseCheck, companyCarCheck, newCheck, warrantyCheck})
        box->setChecked(false);
    for (int i = 0; i < equipmentTree->topLevelItemCount(); ++i) {
        equipmentTree->topLevelItem(i)->setForeground(0, Qt::black);
        equipmentTree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    }
    settle();
}

// Every path that shows, clears or merges a vehicle ends here or sets m_settled itself, which is
// what CloseForm compares against.
void VehicleForm::settle()
{
    m_settled = Screen();
}

// A new vehicle starts empty: no registration nor inspection date, loaded today, no ratings.
void VehicleForm::NewVehicle()
{
    Controls::setTextOf(txtFields[1], QString());
    lockPlate(false);
    ClearVehicleForm();
    // The dates are set after ClearVehicleForm, which leaves them alone, so a new vehicle starts
    // with no registration and no inspection date and a load date of today.
    registrationDateBox->setValue(QDate());
    loadDateBox->setValue(Today());
    inspectionDateBox->setValue(QDate());
    priceQualityBar->reset();
    ratingBar->reset();
    // Taken after the defaults, so a new vehicle nobody typed in closes without a question.
    settle();
    txtFields[1]->setFocus();
}

// Stay leaves the form open, and Save closes it only if the save succeeded. A form without changes
// closes at once.
void VehicleForm::CloseForm()
{
    if (!ChangedValues(m_settled, Screen()).isEmpty()) {
        switch (AskSaveChanges()) {
        case UnsavedChanges::Stay:
            return;
        case UnsavedChanges::Save:
            if (!SaveVehicle())
                return;
            break;
        case UnsavedChanges::Discard:
            break;
        }
    }
    done(Accepted);
}

// Returns true only when the vehicle was stored. Every other outcome alerts, and all but an
// unknown lookup end by unlocking the plate and focusing it.
bool VehicleForm::SaveVehicle()
{
    const ShownVehicle shown = Screen();
    const VehicleSaveResult result = ::SaveVehicle(m_db, m_vehicle, m_read, shown, m_lookups);
    switch (result.kind) {
    case VehicleSaveResult::EmptyPlate:
        Alert(QStringLiteral("IL VEICOLO NON E' STATO SALVATO: MANCA LA TARGA.\rScrivere la targa e premere di nuovo "
                             "SALVA: i dati inseriti sono ancora nella scheda."));
        break;
    case VehicleSaveResult::BadPrice:
        Alert(QStringLiteral("IL VEICOLO NON E' STATO SALVATO: IL PREZZO \"%1\" NON E' UN IMPORTO.\rScrivere il "
                             "prezzo con il punto tra le migliaia e la virgola prima dei decimali (es. 16.800,00).")
                  .arg(priceBox->text()));
        break;
    // Each unknown lookup is named by caption and typed text. For example one unknown brand gives
    // the single message naming MARCA and its text, and two give the plural one joined by commas.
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
        // A row changed elsewhere is merged only when a stored record is open; any other failure
        // keeps the form as typed and reports the cause.
        if (result.error->number() == DbCode::RowChanged && m_vehicle.isOpen())
            ShowChangedMeanwhile(shown);
        else
            Alert(QStringLiteral("IL VEICOLO NON E' STATO SALVATO: ") + FailureCause(*result.error) +
                  QStringLiteral(".\rI dati inseriti sono ancora nella scheda."));
        break;
    case VehicleSaveResult::Stored: {
        QVariant id;
        // The key is read after the save, so a vehicle just added is announced with its new key.
        attempt([&] { id = m_vehicle.Fields(u"ID_CNT").Value(); });
        Changes().announce(QStringLiteral("VEICOLI"), id);
        lockPlate(true);
        ClearVehicleForm();
        searchBox->setFocus();
        FillVehicleList();
        return true;
    }
    }
    // Reached after an empty plate, a bad price, a duplicate plate or a failure to store.
    lockPlate(false);
    txtFields[1]->setFocus();
    return false;
}

// Another workstation changed the vehicle since it was read: the stored row is read again and
// shown with the boxes the user changed kept as typed, and the user is told which boxes both
// changed. The next save writes only what the user changed.
void VehicleForm::ShowChangedMeanwhile(const ShownVehicle& typed)
{
    MergedRow<ShownVehicle> merged;
    bool gone = false;
    // A failed read keeps both the form and the record, so the next save tries the same row again.
    if (const auto failure = attempt([&] { gone = !ReadShownVehicleAgain(typed, merged); })) {
        // Not a deletion: the form keeps the vehicle, and the next save tries again.
        Alert(QStringLiteral("IL VEICOLO NON E' STATO SALVATO: UN'ALTRA POSTAZIONE LO HA CAMBIATO E NON E' STATO "
                             "POSSIBILE LEGGERLO DI NUOVO: ") +
              FailureCause(*failure) +
              QStringLiteral(".\rI dati inseriti sono ancora nella scheda: SALVA riprova."));
        return;
    }
    // Forgetting the record while keeping the boxes makes the next save insert the vehicle as a
    // new row.
    if (gone) {
        // Gone from the table: the form keeps what it shows, and saving again adds it anew.
        forgetVehicle();
        Alert(QStringLiteral("IL VEICOLO NON E' STATO SALVATO: E' STATO ELIMINATO DA UN'ALTRA POSTAZIONE.\r"
                             "I dati inseriti sono ancora nella scheda: SALVA lo inserisce di nuovo."));
        return;
    }
    QStringList captions;
    // A field without a caption is named by its field name.
    for (const QString& name : merged.conflicts)
        captions << m_captions.value(name, name);
    Alert(RowMergedMessage(captions, merged.theirs));
}

// Returns false when the row is gone. Errors are not caught here: each caller runs it inside
// attempt.
bool VehicleForm::ReadShownVehicleAgain(const ShownVehicle& typed, MergedRow<ShownVehicle>& merged)
{
    // Copied first because ClearVehicleForm below resets m_read through forgetVehicle.
    const ShownVehicle read = m_read;
    DbRecordset stored;
    // The key is read from the old record before ClearVehicleForm drops it.
    OpenVehicle(stored, m_db, m_vehicle.Fields(u"ID_CNT").Value());
    if (stored.RecordCount() <= 0)
        return false;
    // The form is cleared and the stored row shown so that Screen() gives the stored values in
    // exactly the form the controls hold them.
    ClearVehicleForm();
    m_vehicle = std::move(stored);
    ShowScreen(ReadVehicle(m_db, m_vehicle, m_lookups), true);
    const ShownVehicle storedShown = Screen();
    // The merge takes what was read, what was typed and what is stored now, and returns the values
    // to show and the fields both sides changed.
    merged = MergeStoredRow(read, typed, storedShown);
    // Shown without asStored, so the equipment marks stay those of the stored row.
    ShowScreen(merged.shown, false);
    // Both baselines become the stored row: the next save writes only what differs from it, and
    // closing still asks about the merged changes.
    m_read = storedShown;
    m_settled = storedShown;
    SetRatingBars();
    ShowStockStatus();
    return true;
}

// Refuses a vehicle that is not stored, and one named by an issued document; asks before deleting;
// then announces the deletion and clears the form.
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
    // A failed count refuses the deletion rather than deleting blind.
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
    // The question names the vehicle as stored, whatever the boxes show now.
    const QString named = m_read.description.trimmed().isEmpty()
                              ? m_read.plate
                              : QStringLiteral("%1 - %2").arg(m_read.plate, m_read.description.trimmed());
    // The question shows the plate, or the plate and the trimmed description joined by " - " when
    // there is one. The second button, NO, returns 2 and cancels.
    if (AskBox(QStringLiteral("Elimino il veicolo %1 ?").arg(named), QStringLiteral("SI"), QStringLiteral("NO"),
               QString(), QString()) == 2)
        return;
    QVariant id;
    // The key is taken before the delete, so the announcement can name the row that is gone.
    if (const auto failure = attempt([&] {
            id = m_vehicle.Fields(u"ID_CNT").Value();
            ::DeleteVehicle(m_db, m_vehicle);
        })) {
        Alert(QStringLiteral("IL VEICOLO NON E' STATO ELIMINATO: ") + FailureCause(*failure) + u'.');
        return;
    }
    Changes().announce(QStringLiteral("VEICOLI"), id);
    ClearVehicleForm();
    searchBox->clear();
    // A plate of one space counts as empty for showsVehicle and for DuplicateVehicle.
    Controls::setTextOf(txtFields[1], QStringLiteral(" "));
    searchBox->setFocus();
    FillVehicleList();
}

// The copy is a new vehicle: the next save adds it with everything the form shows.
void VehicleForm::DuplicateVehicle()
{
    // Duplicating needs a plate shown; otherwise nothing happens.
    if (Controls::textOf(txtFields[1]).trimmed().isEmpty())
        return;
    lockPlate(false);
    // Without a record the next save inserts, and the cleared plate must be typed anew, while
    // every other box keeps its value.
    forgetVehicle();
    Controls::setTextOf(txtFields[1], QString());
    // The copy counts as settled, so closing it unchanged asks nothing.
    settle();
    txtFields[1]->setFocus();
}

void VehicleForm::FindVehicle(const QString& text)
{
    // An empty search does nothing.
    if (text.isEmpty())
        return;
    // A vehicle found is shown over every box at once; otherwise the form is cleared.
    std::optional<FoundVehicle> found;
    if (const auto failure = attempt([&] { found = SearchVehicles(m_db, text); })) {
        ClearVehicleForm();
        Alert(QStringLiteral("RICERCA NON RIUSCITA: ") + FailureCause(*failure) + u'.');
        searchBox->setFocus();
        return;
    }
    // A found row already open is shown as it is; otherwise the vehicle is read by its key.
    if (found) {
        if (found->row.isOpen())
            ShowVehicle(std::move(found->row));
        else
            LoadVehicle(found->id);
        searchBox->setText(found->plate);
        searchBox->setFocus();
        return;
    }
    // Nothing found clears the form before asking. The first button, SI, starts a new vehicle, and
    // the other clears the search box.
    ClearVehicleForm();
    if (AskBox(QStringLiteral("ARTICOLO NON TROVATO: LO VUOI INSERIRE"), QStringLiteral("SI"), QStringLiteral("NO"),
               QString(), QString()) == 1) {
        NewVehicle();
    } else {
        searchBox->clear();
        searchBox->setFocus();
    }
}

// Prints what the form shows, saved or not, as long as a vehicle is shown.
void VehicleForm::PrintSheet()
{
    if (!showsVehicle()) {
        Alert(QStringLiteral("NESSUN VEICOLO E' MOSTRATO: NON C'E' NULLA DA STAMPARE."));
        return;
    }
    // The sheet lists the equipment by the text of its ticked nodes, not by id.
    QStringList equipment;
    for (int i = 0; i < equipmentTree->topLevelItemCount(); ++i)
        if (equipmentTree->topLevelItem(i)->checkState(0) == Qt::Checked)
            equipment << equipmentTree->topLevelItem(i)->text(0);
    if (!PrintVehicleSheet(SheetOf(Screen(), equipment)))
        Alert(QStringLiteral("LA SCHEDA TECNICA NON E' STATA CREATA: IMPOSSIBILE SCRIVERE NELLA CARTELLA ARCHIVIO "
                             "\"%1\".")
                  .arg(Session().ArchivePath));
    // Called whether or not the sheet was written.
    TellUnshownDocument();
}

// A vehicle not yet stored is passed with a null key and its plate.
void VehicleForm::ShowPhotos()
{
    if (!showsVehicle()) {
        Alert(QStringLiteral("NESSUN VEICOLO E' MOSTRATO: NON CI SONO FOTO DA GESTIRE."));
        return;
    }
    // The key stays null when no record is open or it cannot be read.
    QVariant id;
    if (m_vehicle.isOpen())
        attempt([&] { id = m_vehicle.Fields(u"ID_CNT").Value(); });
    PhotoManager::Open(this, Controls::textOf(txtFields[1]), id);
}

// Sells only a stored vehicle whose boxes all match what was read.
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
        // Compared with m_read, not with m_settled, so any difference from the stored row refuses
        // the sale.
        Alert(QStringLiteral("IL VEICOLO HA MODIFICHE NON SALVATE: PREMERE SALVA PRIMA DI VENDERLO."));
        return;
    }
    QVariant id;
    attempt([&] { id = m_vehicle.Fields(u"ID_CNT").Value(); });
    SaleWindow sale(id, this);
    sale.exec();
}

// Needs a stored vehicle but, unlike OpenSale, accepts unsaved changes in the boxes.
void VehicleForm::OpenPurchase()
{
    if (!m_vehicle.isOpen()) {
        Alert(showsVehicle()
                  ? QStringLiteral(
                        "IL VEICOLO NON E' ANCORA STATO SALVATO: PREMERE SALVA PRIMA DI REGISTRARNE L'ACQUISTO.")
                  : QStringLiteral("NESSUN VEICOLO E' MOSTRATO: CERCARE IL VEICOLO DI CUI REGISTRARE L'ACQUISTO."));
        return;
    }
    QVariant id;
    attempt([&] { id = m_vehicle.Fields(u"ID_CNT").Value(); });
    PurchaseWindow purchase(id, this);
    purchase.exec();
}

// Only a choice that is accepted and not null replaces the vehicle shown.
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
    // Cleared first, so a closed record or a failed read leaves both labels empty.
    stockDaysLabel->clear();
    soldLabel->clear();
    soldLabel->setToolTip(QString());
    if (!m_vehicle.isOpen())
        return;
    QDate loaded;
    QDate sold;
    std::optional<SoldMark> sale;
    // A failure here leaves the values read so far and defaults for the rest: invalid dates and no
    // sale.
    attempt([&] {
        loaded = m_vehicle.Fields(u"DCARICO").Value().toDate();
        sold = m_vehicle.Fields(u"DVENDITA").Value().toDate();
        sale = SaleOf(m_db, m_vehicle.Fields(u"ID_FATTURA").Value());
    });
    // The wording depends on whether a sale date is set, and no days text appears when DaysInStock
    // gives none.
    if (const std::optional<qint64> days = DaysInStock(loaded, sold, Today()))
        stockDaysLabel->setText(
            (sold.isValid() ? QStringLiteral("RIMASTO IN STOCK %1 GIORNI") : QStringLiteral("IN STOCK DA %1 GIORNI"))
                .arg(*days));
    if (!sale)
        return;
    // The number and the date always show; a buyer's name too long for the label is shortened,
    // and the tooltip holds it whole.
    const QString fixed = QStringLiteral("FATTURA N. %1 DEL %2 - A ").arg(sale->number, TextOf(sale->date));
    const QFontMetrics metrics(soldLabel->font());
    // The room left for the buyer is the label's content width minus the prefix. For example a
    // prefix 300 px wide in a 425 px label leaves about 125 px, and a longer name is cut with an
    // ellipsis.
    const int room = soldLabel->contentsRect().width() - metrics.horizontalAdvance(fixed);
    soldLabel->setText(fixed + metrics.elidedText(sale->buyer, Qt::ElideRight, room));
    soldLabel->setToolTip(
        QStringLiteral("VENDUTO CON FATTURA N. %1 DEL %2 A %3").arg(sale->number, TextOf(sale->date), sale->buyer));
}
