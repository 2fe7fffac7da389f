#include "store/CatalogueBase.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {
constexpr int busyTimeoutMs = 20000;

// Lookup indexes only; they never change tables or rows. Failures (a non-catalogue file) are ignored.
const char* const indexStatements[] = {
    "CREATE INDEX IF NOT EXISTS ovidal_livres_titre ON livres(titre COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_auteur ON livres(auteur)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_coauteur ON livres(coauteur)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_edition ON livres(edition)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_categorie ON livres(categorie)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_souscategorie ON livres(souscategorie, classement)",
    "CREATE INDEX IF NOT EXISTS ovidal_auteur_nom ON auteur(nom COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS ovidal_editeur_nom ON editeur(nomediteur COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS ovidal_souscategorie_refmere ON souscategorie(refmere, refdanscat)",
    "CREATE INDEX IF NOT EXISTS ovidal_pret_livre ON pret(pretidlivre)",

    // Covering indexes in the order of the list statements (BINARY, rows of the same name by id): the lists
    // are read without sorting and without touching the tables.
    "CREATE INDEX IF NOT EXISTS ovidal_livres_titre_liste ON livres(titre)",
    "CREATE INDEX IF NOT EXISTS ovidal_auteur_nom_liste ON auteur(nom, id, prenom)",
    "CREATE INDEX IF NOT EXISTS ovidal_editeur_nom_liste ON editeur(nomediteur)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_categorie_liste ON livres(categorie, titre, id, auteur, coauteur, edition)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_souscategorie_liste "
    "ON livres(souscategorie, titre, id, auteur, coauteur, edition)",
    // The author name search reads the first name from its index.
    "CREATE INDEX IF NOT EXISTS ovidal_auteur_nom_recherche ON auteur(nom COLLATE NOCASE, prenom)",
};
} // namespace

const char* const CatalogueBase::creationStatements[9] = {
    "CREATE TABLE 'auteur' ('nom' TEXT,'prenom' TEXT,'naissance' datetime,'mort' datetime,'notes' TEXT,'id' INTEGER "
    "PRIMARY KEY ,'image' BLOB,'lieudenaissance' TEXT,'nationalite' TEXT,'biographie' TEXT)",
    "CREATE TABLE 'categories' ('idc' INTEGER PRIMARY KEY  NOT NULL ,'nomcate' TEXT)",
    "CREATE TABLE editeur (nomediteur TEXT, adresse1 TEXT, adresse2 TEXT, codepostal NUMERIC, ville TEXT, notes TEXT, "
    "id INTEGER PRIMARY KEY, 'annefondation' INTEGER, 'fondateur' TEXT, 'pays' TEXT, 'editeurnotes' TEXT)",
    "CREATE TABLE 'rangement' ('id' INTEGER PRIMARY KEY  NOT NULL , 'nom' TEXT)",
    "CREATE TABLE 'souscategorie' ('idsc' INTEGER PRIMARY KEY  NOT NULL ,'nomsouscat' TEXT,'refdanscat' "
    "INTEGER,'refmere' INTEGER)",
    "CREATE TABLE 'livres' ('titre' TEXT,'auteur' INTEGER,'edition' INTEGER,'sortie' NUMERIC,'isbn' TEXT,'note' "
    "TEXT,'resume' TEXT,'id' INTEGER PRIMARY KEY ,'image' BLOB,'rangement' INTEGER,'type' TEXT,'langue' "
    "TEXT,'categorie' INTEGER,'souscategorie' INTEGER,'classement' INTEGER, 'coauteur' INTEGER)",
    "CREATE  TABLE 'main'.'donnees' ('ref' INTEGER, 'texte' TEXT, 'num' INTEGER, 'info' TEXT)",
    "INSERT INTO 'main'.'donnees' ('ref','num','info') VALUES (0,2,'Version base')",
    "CREATE TABLE 'pret' ('pretref' INTEGER PRIMARY KEY  Not NULL ,'pretidlivre' INTEGER Default (null) ,'pretnom' "
    "TEXT,'pretdateA' DATETIME,'pretdateB' DATETIME,'pretdateC' DATETIME)",
};

const char* const CatalogueBase::createPretWithSchema =
    "CREATE TABLE 'main'.'pret' ('pretref' INTEGER PRIMARY KEY  Not NULL ,'pretidlivre' INTEGER Default (null) "
    ",'pretnom' TEXT,'pretdateA' DATETIME,'pretdateB' DATETIME,'pretdateC' DATETIME)";

CatalogueBase::CatalogueBase() = default;
CatalogueBase::~CatalogueBase() = default;

bool CatalogueBase::create(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.close();
    }
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE, busyTimeoutMs);
        for (const char* statement : creationStatements) {
            try {
                db.exec(statement);
            } catch (const SQLite::Exception&) {
                // A table that exists already: skipped.
            }
        }
    } catch (const SQLite::Exception&) {
        return false;
    }
    return true;
}

void CatalogueBase::open(const QString& path)
{
    close();
    m_path = path;
    m_name = baseNameOf(path);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        try {
            // Only the user-interface thread uses the connection: SQLite's own locking is not needed.
            m_db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                      SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX, busyTimeoutMs);
        } catch (const SQLite::Exception&) {
            m_db.reset();
        }
    }
    readVersion();
    ensureIndexes();
}

void CatalogueBase::close()
{
    m_db.reset();
    m_version = 0;
    m_versionKnown = false;
}

QString CatalogueBase::baseNameOf(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

void CatalogueBase::readVersion()
{
    m_version = 0;
    m_versionKnown = false;
    if (!m_db)
        return;
    try {
        SQLite::Statement query(*m_db, "SELECT * FROM Donnees Order by ref");
        m_versionKnown = true;
        if (query.executeStep())
            m_version = query.getColumn(2).getInt();
    } catch (const SQLite::Exception&) {
        m_version = 0;
        m_versionKnown = false;
    }
}

void CatalogueBase::ensureIndexes()
{
    if (!m_db)
        return;
    for (const char* statement : indexStatements) {
        try {
            m_db->exec(statement);
        } catch (const SQLite::Exception&) {
        }
    }
}

QString CatalogueBase::versionLine() const
{
    const QString prefix = QStringLiteral("version de la base: ");
    if (!m_versionKnown)
        return prefix + QStringLiteral("Inconnue");
    return prefix + QString::number(m_version) + QStringLiteral(".00");
}

bool CatalogueBase::upgradeToVersion2()
{
    bool ok = false;
    if (m_db) {
        try {
            SQLite::Transaction transaction(*m_db);
            // A table that exists already (an empty donnees, a pret made by hand) is kept.
            auto createTable = [this](const char* statement) {
                try {
                    m_db->exec(statement);
                } catch (const SQLite::Exception&) {
                }
            };
            if (m_version <= 0) {
                createTable(creationStatements[6]);
                m_db->exec("INSERT INTO 'main'.'donnees' ('ref','num','info') VALUES (0,1,'Version base')");
            }
            if (m_version <= 1) {
                createTable(createPretWithSchema);
                m_db->exec("UPDATE donnees SET num = 2 WHERE  ref= 0");
            }
            transaction.commit();
            ok = true;
        } catch (const SQLite::Exception&) {
            ok = false;
        }
    }
    if (ok) {
        m_version = 2;
        m_versionKnown = true;
        ensureIndexes();
    }
    return ok;
}

bool CatalogueBase::exec(const std::string& statement)
{
    if (!m_db)
        return false;
    try {
        m_db->exec(statement);
        return true;
    } catch (const SQLite::Exception&) {
        return false;
    }
}

std::optional<long long> CatalogueBase::scalar(const std::string& query)
{
    if (!m_db)
        return std::nullopt;
    try {
        SQLite::Statement statement(*m_db, query);
        if (!statement.executeStep())
            return 0;
        return statement.getColumn(0).getInt64();
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}
