#include "../shell/SessionFixture.h"
#include "TestClock.h"
#include "core/shell/RowMerge.h"
#include "gui/agenda/AgendaWindow.h"
#include "gui/shell/MainWindow.h"
#include "gui/ui/Theme.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

const QDate AgendaDay{2026, 3, 10};

// A row as the grid shows it and as the table stores it: NR is left out, it is the server's.
struct Appointment {
    QDate date;
    QString time, name, reason;
    bool operator==(const Appointment&) const = default;
};

QString describe(const QList<Appointment>& rows)
{
    QStringList lines;
    for (const Appointment& a : rows)
        lines << a.date.toString(Qt::ISODate) + u'|' + a.time + u'|' + a.name + u'|' + a.reason;
    return lines.join(u'\n');
}

// The grid's cells, row by row, "NR" left out.
QList<Appointment> gridRows(const AgendaWindow& form)
{
    QList<Appointment> rows;
    const QAbstractItemModel* model = form.appointmentGrid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        auto cell = [&](int c) { return model->index(r, c).data().toString(); };
        rows << Appointment{QDate::fromString(cell(1), QStringLiteral("dd/MM/yyyy")), cell(2), cell(3), cell(4)};
    }
    return rows;
}

// The fields of the form as one appointment.
Appointment shown(const AgendaWindow& form)
{
    return {form.calendar->selectedDate(), form.timeBox->toPlainText(), form.nameBox->toPlainText(),
            form.reasonBox->toPlainText()};
}

void type(AgendaWindow& form, const Appointment& a)
{
    form.calendar->setSelectedDate(a.date);
    for (auto [box, text] : {std::pair{form.timeBox, a.time}, {form.nameBox, a.name}, {form.reasonBox, a.reason}}) {
        box->clear();
        QTest::keyClicks(box, text);
    }
}

// Double-clicks grid row r (0 is the first appointment).
void doubleClickRow(AgendaWindow& form, int r)
{
    const QRect cell = form.appointmentGrid->visualRect(form.appointmentGrid->model()->index(r, 1));
    QVERIFY(cell.isValid());
    QTest::mouseClick(form.appointmentGrid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(form.appointmentGrid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class AgendaTest final : public QObject {
    Q_OBJECT

private:
    DbServer m_server;
    TestClock m_clock{QDateTime(AgendaDay, QTime(12, 0))};
    QString m_name;
    DbConnection m_db;

    void openSession(DbBackend backend, const QList<Appointment>& rows)
    {
        Fixture::resetSession();
        m_server = TestDatabases::server(backend);
        m_name = TestDatabases::createFresh(backend);
        m_db = connectTo(m_server, m_name);
        for (const Appointment& a : rows)
            add(a);
        Session().Connection = m_db;
    }

    void add(const Appointment& a)
    {
        auto orNull = [](const QString& text) { return text.isNull() ? QVariant() : QVariant(text); };
        Fixture::addRow(
            m_server, m_name, QStringLiteral("AGENDA"),
            {{u"DATA", a.date}, {u"ORARIO", orNull(a.time)}, {u"NOME", orNull(a.name)}, {u"MOTIVO", orNull(a.reason)}});
    }

    // The table as stored, in the order of the keys.
    QList<Appointment> stored()
    {
        DbRecordset rs;
        OpenTable(rs, connectTo(m_server, m_name), QStringLiteral("AGENDA"),
                  QStringLiteral("SELECT * FROM AGENDA ORDER BY ID"), {});
        QList<Appointment> rows;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            rows << Appointment{rs.Fields(u"DATA").Value().toDate(), rs.Fields(u"ORARIO").Value().toString(),
                                rs.Fields(u"NOME").Value().toString(), rs.Fields(u"MOTIVO").Value().toString()};
        return rows;
    }

    static void backendRows()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "agenda");
    }

    const QList<Appointment> m_three{
        {{2026, 3, 12}, QStringLiteral("18:00"), QStringLiteral("ROSSI"), QStringLiteral("Prova su strada")},
        {{2026, 3, 11}, QStringLiteral("10:30"), QStringLiteral("BIANCHI"), QStringLiteral("Ritiro\nauto usata")},
        {{2026, 3, 12}, QStringLiteral("09:00"), QStringLiteral(" VERDI "), QString()},
    };

private slots:
    void initTestCase() { Theme::apply(); }

    // The grid lists the rows by date; rows of the same date keep the order they were stored
    // in, whatever their time. Nothing is current: the boxes stay empty, the calendar on today.
    void load_data() { backendRows(); }
    void load()
    {
        QFETCH(DbBackend, backend);
        openSession(backend, m_three);
        AgendaWindow form;

        QCOMPARE(form.windowTitle(), QStringLiteral("AGENDA APPUNTAMENTI"));
        QCOMPARE(form.size(), QSize(1075, 495));
        QCOMPARE(form.calendar->size(), QSize(445, 270));
        QCOMPARE(form.appointmentGrid->size(), QSize(550, 410));
        QStringList headers;
        for (int c = 0; c < form.appointmentGrid->model()->columnCount(); ++c)
            headers << form.appointmentGrid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers.join(u' '), QStringLiteral("NR DATA ORA NOME MOTIVO"));
        QCOMPARE(form.appointmentGrid->columnWidth(4), 267);
        QStringList buttons;
        for (QPushButton* b : {form.firstButton, form.previousButton, form.nextButton, form.lastButton, form.newButton,
                               form.saveButton, form.deleteButton, form.closeButton})
            buttons << b->text() + u'@' + QString::number(b->x());
        QCOMPARE(buttons.join(u' '),
                 QStringLiteral("<<@8 <@121 >@234 >>@348 NUOVO@495 SALVA@635 ELIMINA@775 FINE@915"));

        const QList<Appointment> expected{m_three[1], m_three[0], m_three[2]};
        QCOMPARE(describe(gridRows(form)), describe(expected));
        QCOMPARE(form.appointmentGrid->model()->index(0, 0).data().toString(), QStringLiteral("2"));
        QCOMPARE(form.appointmentGrid->model()->index(0, 1).data().toString(), QStringLiteral("11/03/2026"));
        QCOMPARE(shown(form), (Appointment{AgendaDay, {}, {}, {}}));
    }

    // The navigation buttons and the double click show a row; after a refill "<" and ">"
    // both show the last row; the header row finds nothing.
    void navigation_data() { backendRows(); }
    void navigation()
    {
        QFETCH(DbBackend, backend);
        openSession(backend, m_three);
        AgendaWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<Appointment> byDate{m_three[1], m_three[0], m_three[2]};

        QTest::mouseClick(form.previousButton, Qt::LeftButton);
        QCOMPARE(describe({shown(form)}), describe({byDate[2]}));
        QTest::mouseClick(form.firstButton, Qt::LeftButton);
        QCOMPARE(describe({shown(form)}), describe({byDate[0]}));
        QTest::mouseClick(form.previousButton, Qt::LeftButton); // stays on the first
        QCOMPARE(describe({shown(form)}), describe({byDate[0]}));
        QTest::mouseClick(form.nextButton, Qt::LeftButton);
        QCOMPARE(describe({shown(form)}), describe({byDate[1]}));
        QTest::mouseClick(form.lastButton, Qt::LeftButton);
        QTest::mouseClick(form.nextButton, Qt::LeftButton); // stays on the last
        QCOMPARE(describe({shown(form)}), describe({byDate[2]}));

        // A single click shows the row.
        const QRect cell = form.appointmentGrid->visualRect(form.appointmentGrid->model()->index(0, 1));
        QTest::mouseClick(form.appointmentGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(describe({shown(form)}), describe({byDate[0]}));
        doubleClickRow(form, 1);
        QCOMPARE(describe({shown(form)}), describe({byDate[1]}));
        const QHeaderView* header = form.appointmentGrid->horizontalHeader();
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                           QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(describe({shown(form)}), describe({byDate[1]}));

        // After a refill (a save) no row of the grid is current, and ">" shows the last one.
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QTest::mouseClick(form.nextButton, Qt::LeftButton);
        QCOMPARE(describe({shown(form)}), describe({byDate[2]}));
    }

    // "NUOVO" keeps what the window shows; "SALVA" stores it as a new row with the calendar's
    // date, the texts untrimmed, and lists it. Editing a shown row stores the change.
    void newAndSave_data() { backendRows(); }
    void newAndSave()
    {
        QFETCH(DbBackend, backend);
        openSession(backend, m_three);
        RecordingSeam seam;
        AgendaWindow form;
        QAbstractItemModelTester gridContract(form.appointmentGrid->model(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        doubleClickRow(form, 2); // " VERDI ", no reason
        form.calendar->setSelectedDate({2026, 4, 1});
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        QTRY_VERIFY(form.calendar->hasFocus());
        QCOMPARE(describe({shown(form)}), describe({{{2026, 4, 1}, m_three[2].time, m_three[2].name, {}}}));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);

        const Appointment copy{{2026, 4, 1}, QStringLiteral("09:00"), QStringLiteral(" VERDI "), QString()};
        QCOMPARE(describe(stored()), describe(m_three + QList<Appointment>{copy}));
        QCOMPARE(gridRows(form).size(), 4);
        QCOMPARE(describe({shown(form)}), describe({copy})); // the fields keep their texts
        QVERIFY(seam.messages.isEmpty());

        // The time goes in as typed, without any test of its form.
        doubleClickRow(form, 0);
        type(form, {{2026, 3, 13}, QStringLiteral("dopo pranzo"), QStringLiteral("BIANCHI"), QStringLiteral("Firma")});
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(
            stored()[1],
            (Appointment{
                {2026, 3, 13}, QStringLiteral("dopo pranzo"), QStringLiteral("BIANCHI"), QStringLiteral("Firma")}));
        QCOMPARE(stored().size(), 4);
        QVERIFY(seam.messages.isEmpty());
    }

    // After "SALVA" no row is shown: what is typed next is a new appointment, and the one just
    // stored stays as it was.
    void saveThenTypeAgain_data() { backendRows(); }
    void saveThenTypeAgain()
    {
        QFETCH(DbBackend, backend);
        openSession(backend, {});
        RecordingSeam seam;
        AgendaWindow form;
        form.show();
        const Appointment a{AgendaDay, QStringLiteral("09:00"), QStringLiteral("CLIENTE A"), QString()};
        const Appointment b{AgendaDay, QStringLiteral("09:00"), QStringLiteral("CLIENTE B"), QString()};
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        type(form, a);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        type(form, b);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(describe(stored()), describe({a, b}));
        QCOMPARE(describe(gridRows(form)), describe({a, b}));
    }

    // "ELIMINA" asks first; "ANNULLA" keeps everything, "ELIMINO RECORD" deletes the row shown
    // and resets the fields to today and "00:00:00".
    void remove_data() { backendRows(); }
    void remove()
    {
        QFETCH(DbBackend, backend);
        openSession(backend, m_three);
        RecordingSeam seam;
        seam.replies = {2, 1};
        AgendaWindow form;
        QAbstractItemModelTester gridContract(form.appointmentGrid->model(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        form.show();
        doubleClickRow(form, 1); // ROSSI
        const Appointment before = shown(form);

        QTest::mouseClick(form.deleteButton, Qt::LeftButton);
        QCOMPARE(seam.messages, QStringList{QStringLiteral("SEI SICURO")});
        QCOMPARE(seam.captions.last(),
                 (QStringList{QStringLiteral("ELIMINO RECORD"), QStringLiteral("ANNULLA"), QString(), QString()}));
        QCOMPARE(stored().size(), 3);
        QCOMPARE(describe({shown(form)}), describe({before}));

        QTest::mouseClick(form.deleteButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 2);
        QCOMPARE(describe(stored()), describe({m_three[1], m_three[2]}));
        QCOMPARE(describe(gridRows(form)), describe({m_three[1], m_three[2]}));
        QCOMPARE(shown(form), (Appointment{AgendaDay, QStringLiteral("00:00:00"), QString(), QString()}));
    }

    // With no row current, or a row another workstation deleted or changed meanwhile, "SALVA"
    // and "ELIMINA" say that nothing was stored or deleted and keep what was typed.
    void notStoredOrDeleted_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<bool>("current");  // a row is shown before the command
        QTest::addColumn<int>("command");   // 3 SALVA, 2 ELIMINA
        QTest::addColumn<QString>("cause"); // in the message
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "SALVA, no row current") << false << 3 << QStringLiteral("NESSUN APPUNTAMENTO");
            TestDatabases::newRow(b, "ELIMINA, no row current") << false << 2 << QStringLiteral("NESSUN APPUNTAMENTO");
            TestDatabases::newRow(b, "SALVA, row deleted elsewhere")
                << true << 3 << QStringLiteral("UN'ALTRA POSTAZIONE");
            TestDatabases::newRow(b, "ELIMINA, row deleted elsewhere")
                << true << 2 << QStringLiteral("UN'ALTRA POSTAZIONE");
        }
    }
    void notStoredOrDeleted()
    {
        QFETCH(DbBackend, backend);
        QFETCH(bool, current);
        QFETCH(int, command);
        QFETCH(QString, cause);
        openSession(backend, m_three);
        RecordingSeam seam;
        AgendaWindow form;
        form.show();
        if (current) {
            doubleClickRow(form, 0); // BIANCHI, key 2
            connectTo(m_server, m_name).exec(QStringLiteral("DELETE FROM AGENDA WHERE ID = 2"));
        }
        const Appointment typed{
            {2026, 5, 2}, QStringLiteral("11:00"), QStringLiteral("NERI"), QStringLiteral("Preventivo")};
        type(form, typed);
        const QList<Appointment> before = stored();

        QTest::mouseClick(command == 3 ? form.saveButton : form.deleteButton, Qt::LeftButton);

        QVERIFY(!seam.messages.isEmpty());
        const QString message = seam.messages.last();
        QVERIFY2(message.contains(command == 3 ? QStringLiteral("NON E' STATO SALVATO")
                                               : QStringLiteral("NON E' STATO ELIMINATO")),
                 qPrintable(message));
        QVERIFY2(message.contains(cause), qPrintable(message));
        QCOMPARE(seam.captions.last(), QStringList(4, QString()));
        QCOMPARE(describe({shown(form)}), describe({typed}));
        QCOMPARE(describe(stored()), describe(before));
    }

    // Another workstation changed the appointment shown. "SALVA" is refused once: the window
    // shows the stored row with what was typed here and names a box both changed; the next
    // "SALVA" stores what was typed here and keeps the other change, with no need to reopen.
    void refusedSaveThenSave_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("otherColumn"); // what the other workstation changes
        QTest::addColumn<QString>("conflict");
        for (DbBackend b : TestDatabases::backends()) {
            TestDatabases::newRow(b, "the name there, the reason here") << QStringLiteral("NOME") << QString();
            TestDatabases::newRow(b, "the reason on both") << QStringLiteral("MOTIVO") << QStringLiteral("MOTIVO");
        }
    }
    void refusedSaveThenSave()
    {
        QFETCH(DbBackend, backend);
        QFETCH(QString, otherColumn);
        QFETCH(QString, conflict);
        openSession(backend, m_three);
        RecordingSeam seam;
        AgendaWindow form;
        form.show();
        doubleClickRow(form, 0); // BIANCHI, key 2
        DbRecordset other;
        OpenTable(other, connectTo(m_server, m_name), QStringLiteral("AGENDA"),
                  QStringLiteral("SELECT * FROM AGENDA WHERE ID = ?"), {2});
        other.Fields(otherColumn).setValue(QStringLiteral("DI LA'"));
        other.Update();

        form.reasonBox->clear();
        QTest::keyClicks(form.reasonBox, QStringLiteral("Firma"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages,
                 QStringList{RowMergedMessage(conflict.isEmpty() ? QStringList() : QStringList{conflict},
                                                {QStringLiteral("DI LA'")})});
        QCOMPARE(form.reasonBox->toPlainText(), QStringLiteral("Firma"));
        QCOMPARE(form.nameBox->toPlainText(), otherColumn == QLatin1String("NOME") ? u"DI LA'"_qs : u"BIANCHI"_qs);

        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        const Appointment saved{{2026, 3, 11},
                                QStringLiteral("10:30"),
                                otherColumn == QLatin1String("NOME") ? u"DI LA'"_qs : u"BIANCHI"_qs,
                                QStringLiteral("Firma")};
        QCOMPARE(describe({stored()[1]}), describe({saved}));
        QCOMPARE(describe({gridRows(form)[0]}), describe({saved}));

        // The window goes on as usual: a row shown by the navigation saves at once.
        QTest::mouseClick(form.firstButton, Qt::LeftButton);
        form.timeBox->setPlainText(QStringLiteral("11:00"));
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(stored()[1].time, QStringLiteral("11:00"));
    }

    // A "SALVA" that failed can be pressed again: the new row is still pending.
    void saveAgainAfterFailure()
    {
        openSession(TestDatabases::backends().first(), {});
        RecordingSeam seam;
        AgendaWindow form;
        form.show();
        QTest::mouseClick(form.saveButton, Qt::LeftButton); // nothing current yet
        QCOMPARE(seam.messages.size(), 1);
        QTest::mouseClick(form.newButton, Qt::LeftButton);
        type(form, {{2026, 3, 11}, QStringLiteral("15:00"), QStringLiteral("GIALLI"), QStringLiteral("Tagliando")});
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(stored().size(), 1);
        QCOMPARE(gridRows(form).size(), 1);
    }

    // "AGENDA" of the main window opens the window once and brings it forward when asked
    // again; it leaves the main window usable.
    void openedFromMainWindow()
    {
        openSession(TestDatabases::backends().first(), m_three);
        MainWindow menu{AppSettings{}};
        menu.show();
        QTest::mouseClick(menu.agendaButton, Qt::LeftButton);
        auto* agenda = menu.findChild<AgendaWindow*>();
        QVERIFY(agenda);
        QVERIFY(agenda->isVisible());
        QVERIFY(!agenda->isModal());
        agenda->nameBox->setPlainText(QStringLiteral("non ricaricato"));
        QTest::mouseClick(menu.agendaButton, Qt::LeftButton);
        QCOMPARE(menu.findChildren<AgendaWindow*>().size(), 1);
        QCOMPARE(agenda->nameBox->toPlainText(), QStringLiteral("non ricaricato"));
        // What the agenda stores shows in the main window's list at once.
        QTest::mouseClick(agenda->newButton, Qt::LeftButton);
        type(*agenda, {{2026, 3, 20}, QStringLiteral("17:00"), QStringLiteral("GIALLI"), QStringLiteral("Consegna")});
        QTest::mouseClick(agenda->saveButton, Qt::LeftButton);
        QCOMPARE(menu.agendaList->count(), 4);
        QCOMPARE(menu.agendaList->item(0)->text(), QStringLiteral("ven 20/03/2026 => GIALLI => Consegna"));
        QTest::mouseClick(agenda->closeButton, Qt::LeftButton); // FINE
        QTRY_VERIFY(menu.findChildren<AgendaWindow*>().isEmpty());
        QTest::mouseClick(menu.agendaButton, Qt::LeftButton);
        QTRY_COMPARE(menu.findChildren<AgendaWindow*>().size(), 1);
        QCOMPARE(menu.findChild<AgendaWindow*>()->nameBox->toPlainText(), QString());
    }
};

QTEST_MAIN(AgendaTest)
#include "tst_agenda.moc"
