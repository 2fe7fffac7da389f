/*
 * Checks what confirming or cancelling the preferences window does to the stored values, to the
 * change callbacks and to the preferences file. Each data row starts the program on a fresh
 * catalogue, puts counters in place of the controller's two callbacks and queues an answer that
 * edits the dialog. That answer must be queued before the click on the preferences button, since
 * the click opens the dialog; the results are compared afterwards.
 */
#include "shell/App.h"
#include "shell/MainWindow.h"
#include "shell/PreferencesController.h"
#include "shell/PreferencesWindow.h"
#include "store/Preferences.h"
#include "support/StartedApp.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

using namespace Qt::StringLiterals;

// The preferences window, opened from the Options tab's button on the started program.
class TestPreferencesWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void confirmOrCancel_data();
    void confirmOrCancel();
};

void TestPreferencesWindow::confirmOrCancel_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("expectedPeriod");
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<int>("searchCalls");
    QTest::addColumn<int>("loanCalls");

    const int start = int(Preferences::SearchMode::Start);
    // From the initial 30 days and Start, this row changes both values, so each callback is
    // expected once.
    QTest::newRow("confirmed") << true << 14 << u"searchContainsOption"_s << 14
                               << int(Preferences::SearchMode::Contains) << 1 << 1;
    QTest::newRow("exacte only") << true << 30 << u"searchExactOption"_s << 30 << int(Preferences::SearchMode::Exact)
                                 << 1 << 0;
    // Confirming values equal to the stored ones must call neither callback: a change counts, not
    // the press of OK.
    QTest::newRow("unchanged") << true << 30 << u"searchStartOption"_s << 30 << start << 0 << 0;
    // Same edits as the first row, but dropped: 30 days and Start remain.
    QTest::newRow("cancelled") << false << 14 << u"searchContainsOption"_s << 30 << start << 0 << 0;
}

void TestPreferencesWindow::confirmOrCancel()
{
    QFETCH(bool, confirm);
    QFETCH(int, period);
    QFETCH(QString, option);
    QFETCH(int, expectedPeriod);
    QFETCH(int, expectedMode);
    QFETCH(int, searchCalls);
    QFETCH(int, loanCalls);

    StartedApp f;
    f.start(f.catalogue.create(u"Prefs"_s));
    int searchChanged = 0;
    int loanChanged = 0;
    f.app.preferencesController().searchModeChanged = [&searchChanged] { ++searchChanged; };
    f.app.preferencesController().loanPeriodChanged = [&loanChanged] { ++loanChanged; };

    f.dialogs.answerExec([&](QDialog& dialog) {
        auto* window = qobject_cast<PreferencesWindow*>(&dialog);
        if (!window)
            return int(QDialog::Rejected);
        // The stored values are shown.
        if (window->loanPeriodSpin->value() != 30 || !window->searchStartOption->isChecked())
            return int(QDialog::Rejected);
        window->loanPeriodSpin->setValue(period);
        // The option column holds the radio button's object name, by which findChild picks it.
        QTest::mouseClick(window->findChild<QRadioButton*>(option), Qt::LeftButton);
        QTest::mouseClick(confirm ? window->okButton : window->cancelButton, Qt::LeftButton);
        return dialog.result();
    });
    QTest::mouseClick(f.app.mainWindow().preferencesButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.calls().size(), 1);
    QCOMPARE(f.dialogs.calls().first().filter, u"Ovidal tesk: Préférences"_s);

    QCOMPARE(f.app.preferences().loanPeriodDays(), expectedPeriod);
    QCOMPARE(int(f.app.preferences().searchMode()), expectedMode);
    QCOMPARE(searchChanged, searchCalls);
    QCOMPARE(loanChanged, loanCalls);
    // Kept in the program's preferences file, not in config.txt.
    Preferences again(f.catalogue.file(u"preferences.ini"_s));
    // A second Preferences object reads the file itself, so a confirmed change that stayed in
    // memory would fail here.
    QCOMPARE(again.loanPeriodDays(), expectedPeriod);
    QCOMPARE(int(again.searchMode()), expectedMode);
}

QTEST_MAIN(TestPreferencesWindow)
#include "tst_preferenceswindow.moc"
