/*
 * Makes a safety copy of the open base on demand, and runs a window that lists its copies and puts
 * one of them back. Both entry points refuse with a message when no base is open. The window is
 * filled once before it is shown and again after each save or restore, so its rows follow what is
 * on the disk. A restore closes the shared base connection, replaces the file, then opens the base
 * again, so code that uses the same CatalogueBase must not count on the connection lasting through
 * it.
 */
#include "tools/CopiesController.h"

#include "backup/BaseCheck.h"
#include "dialogs/Dialogs.h"
#include "kit/StepProgress.h"
#include "store/CatalogueBase.h"
#include "tools/CopiesWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using namespace Qt::StringLiterals;

const QString caption = u"Ovidal tesk:Info"_s;

QString countText(qint64 count)
{
    // A negative count is shown as "?", while 0 is a real count and is shown as such.
    return count < 0 ? u"?"_s : QLocale().toString(count);
}

QString dateText(const QDateTime& made)
{
    // Seconds are kept so that two copies made in the same minute can be told apart, in the list
    // and in the question asked before a restore.
    return made.toString(u"dd/MM/yyyy HH:mm:ss"_s);
}

} // namespace

CopiesController::CopiesController(CatalogueBase& base, Dialogs& dialogs, const Clock& clock,
                                   const QString& fallbackFolder)
    : m_base(base), m_dialogs(dialogs), m_backups(clock, fallbackFolder)
{
}

void CopiesController::saveNow(QWidget* parent)
{
    if (!m_base.isOpen()) {
        m_dialogs.information(caption, u"Aucune base n'est ouverte : il n'y a rien à copier."_s);
        return;
    }
    StepProgress progress(parent, caption, u"Copie de sécurité de la base « %1 »…"_s.arg(m_base.name()));
    const Backups::Outcome outcome =
        m_backups.copy(m_base.path(), Backups::Kind::OnDemand, QString(),
                       [&progress](qint64 done, qint64 total) { return progress.step(done, total); },
                       m_base.busyTimeout());
    if (outcome.ok)
        m_dialogs.information(caption, u"La copie de sécurité de la base est faite :\r"_s +
                                           QDir::toNativeSeparators(outcome.path));
    else
        m_dialogs.information(caption, outcome.message);
}

void CopiesController::open(QWidget* parent)
{
    if (!m_base.isOpen()) {
        m_dialogs.information(caption, u"Aucune base n'est ouverte."_s);
        return;
    }
    // The window lives on the stack and the two handlers below hold it by reference; it is also
    // their context object, so the connections end with it.
    CopiesWindow window(parent);
    fill(window);
    QObject::connect(window.saveButton, &QPushButton::clicked, &window, [this, &window] {
        saveNow(&window);
        fill(window);
    });
    QObject::connect(window.restoreButton, &QPushButton::clicked, &window, [this, &window] {
        restoreSelected(window);
        fill(window);
    });
    m_dialogs.exec(window);
}

void CopiesController::fill(CopiesWindow& window)
{
    window.baseLabel->setText(u"Copies de sécurité de la base « %1 »"_s.arg(m_base.name()));
    const QString folder = m_backups.folderFor(m_base.path());
    window.folderLabel->setText(folder.isEmpty() ? u"Aucun dossier ne peut recevoir les copies."_s
                                                 : u"Dossier des copies : "_s + QDir::toNativeSeparators(folder));
    QTreeWidget* list = window.copyList;
    list->clear();
    // The counts are asked for from each copy's own file on every fill, so the work grows with the
    // number of copies.
    for (const Backups::Copy& copy : m_backups.list(m_base.path())) {
        const BaseCheck counts = BaseChecks::counts(copy.path);
        auto* item = new QTreeWidgetItem(list);
        item->setText(CopiesWindow::DateColumn, dateText(copy.made));
        item->setText(CopiesWindow::KindColumn, Backups::kindText(copy.kind));
        item->setText(CopiesWindow::BooksColumn, countText(counts.books));
        item->setText(CopiesWindow::AuthorsColumn, countText(counts.authors));
        item->setText(CopiesWindow::LoansColumn, countText(counts.loans));
        item->setText(CopiesWindow::FileColumn, QFileInfo(copy.path).fileName());
        for (int column : {CopiesWindow::BooksColumn, CopiesWindow::AuthorsColumn, CopiesWindow::LoansColumn})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // The file column shows only the name; restoreSelected reads the full path back from this
        // same column and role.
        item->setData(CopiesWindow::DateColumn, CopiesWindow::pathRole, copy.path);
    }
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    // With no row there is nothing to restore. After a fill the first row is the current one.
    window.restoreButton->setEnabled(list->topLevelItemCount() > 0);
}

void CopiesController::restoreSelected(CopiesWindow& window)
{
    const QTreeWidgetItem* item = window.copyList->currentItem();
    if (!item)
        return;
    const QString copyPath = item->data(CopiesWindow::DateColumn, CopiesWindow::pathRole).toString();
    const QString question = u"Remplacer le contenu de la base « %1 » par la copie du %2 (%3) ?\rL'état actuel de la "
                             u"base sera d'abord copié, pour pouvoir annuler."_s.arg(
                                 m_base.name(), item->text(CopiesWindow::DateColumn),
                                 item->text(CopiesWindow::KindColumn));
    if (!m_dialogs.question(u"Ovidal tesk:Demande"_s, question))
        return;
    // Taken before the base is closed, as the restore and the reopening both need it.
    const QString basePath = m_base.path();
    Backups::RestoreOutcome outcome;
    {
        StepProgress progress(&window, caption, u"Restauration de la base « %1 »…"_s.arg(m_base.name()));
        // The connection lets go of the file while it is replaced; it is opened again below.
        m_base.close();
        outcome = m_backups.restore(
            basePath, copyPath, [&progress](qint64 done, qint64 total) { return progress.step(done, total); },
            m_base.busyTimeout());
    }
    // Done whether or not the restore succeeded, because the connection was closed in both cases.
    // The callback, when set, takes the place of the plain open.
    const bool reopened = reopenBase ? reopenBase() : m_base.open(basePath) == CatalogueBase::OpenOutcome::Opened;
    m_dialogs.information(caption, outcome.message);
    // Only for a restore that worked but whose base did not open; a failed restore has already
    // been told by its own message.
    if (outcome.ok && !reopened)
        m_dialogs.information(caption, u"La base restaurée n'a pas pu être ouverte."_s);
}
