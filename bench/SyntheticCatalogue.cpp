/*
 * Builds SQLite catalogues of invented books for timing, with rows drawn from word lists by one
 * seeded random engine. ensure() turns the size and the cover choice into a file name and reuses a
 * file of that name; otherwise make() has the base created and fillCatalogue() writes the rows in
 * a single transaction. The tables share the engine, so the order of the draws is part of the
 * result: one draw more or less shifts what follows. After such a change formatVersion must go up,
 * or ensure() keeps handing out files with the former rows.
 */
#include "SyntheticCatalogue.h"

#include "store/CatalogueBase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int coverTargetBytes = 50 * 1024;
constexpr int coverWidth = 400;
constexpr int coverHeight = 600;
constexpr int categoryCount = 30;
constexpr int subCategoriesPerCategory = 10;
constexpr int storageCount = 20;
constexpr qint64 secondsPerDay = 86400;

// First words of titles, the articles first: each word equally likely, so a two-letter prefix finds a few percent.
constexpr size_t articleCount = 10;
// title() tells an article by its index being under articleCount, so a new article goes among the
// first entries and the count rises with it.
const std::vector<std::string> firstWords = {
    "Le",           "La",         "Les",         "L'",         "Un",           "Une",        "Des",
    "Du",           "Au",         "Aux",         "Mémoires",   "Voyage",       "Histoire",   "Chroniques",
    "Lettres",      "Leçons",     "Légende",     "Contes",     "Souvenirs",    "Journal",    "Retour",
    "Rêves",        "Ombres",     "Lumière",     "Nuit",       "Jardin",       "Maison",     "Madame",
    "Monsieur",     "Petit",      "Grand",       "Dernier",    "Premier",      "Chemin",     "Route",
    "Secret",       "Silence",    "Ciel",        "Terre",      "Mer",          "Fleuve",     "Montagne",
    "Forêt",        "Ville",      "Village",     "Château",    "Île",          "Été",        "Hiver",
    "Printemps",    "Automne",    "Enfance",     "Amour",      "Guerre",       "Paix",       "Vie",
    "Mort",         "Temps",      "Éloge",       "Traité",     "Essai",        "Manuel",     "Dictionnaire",
    "Atlas",        "Carnets",    "Poèmes",      "Fables",     "Récits",       "Nouvelles",  "Portrait",
    "Éducation",    "Bonjour",    "Adieu",       "Quand",      "Pourquoi",     "Comment",    "Trois",
    "Quatre",       "Cent",       "Mille",       "Sept",       "Dix",          "Rouge",      "Noir",
    "Blanc",        "Bleu",       "Vert",        "Voix",       "Visages",      "Mains",      "Cœur",
    "Âme",          "Esprit",     "Corps",       "Sang",       "Feu",          "Eau",        "Vent",
    "Neige",        "Pluie",      "Soleil",      "Lune",       "Étoiles",      "Rivage",     "Port",
    "Navire",       "Capitaine",  "Roi",         "Reine",      "Prince",       "Princesse",  "Docteur",
    "Professeur",   "Inspecteur", "Commissaire", "Enquête",    "Crime",        "Meurtre",    "Mystère",
    "Affaire",      "Dossier",    "Rapport",     "Principes",  "Introduction", "Méthode",    "Pratique",
    "Théorie",      "Art",        "Cuisine",     "Recettes",   "Promenades",   "Rêveries",   "Confessions",
    "Pensées",      "Maximes",    "Caractères",  "Misérables", "Fleurs",       "Paroles",    "Alcools",
    "Calligrammes", "Ruines",     "Racines",     "Ailes",      "Sentiers",     "Frontières", "Horizons",
    "Passages",     "Saisons",    "Jours",       "Heures",     "Années",
};
const std::vector<std::string> nouns = {
    "jardin",  "silence", "mer",     "nuit",     "ville",   "forêt",   "rivière", "montagne", "maison", "chemin",
    "secret",  "temps",   "mémoire", "lumière",  "ombre",   "enfant",  "père",    "mère",     "frère",  "sœur",
    "roi",     "reine",   "guerre",  "paix",     "amour",   "été",     "hiver",   "vent",     "pluie",  "neige",
    "étoile",  "lune",    "soleil",  "fleuve",   "île",     "port",    "navire",  "voyage",   "retour", "départ",
    "exil",    "désert",  "océan",   "village",  "château", "jardins", "rêves",   "ombres",   "larmes", "rires",
    "oiseaux", "loups",   "chevaux", "poissons", "arbres",  "roses",   "lettres", "mots",     "livres", "pages",
};
const std::vector<std::string> links = {" de la ",   " du ",      " des ", " et le ",
                                        " sous la ", " dans le ", " au ",  " sans "};
const std::vector<std::string> familyNames = {
    "MARTIN",     "BERNARD",  "THOMAS",    "PETIT",     "ROBERT",   "RICHARD",  "DURAND",   "DUBOIS",     "MOREAU",
    "LAURENT",    "SIMON",    "MICHEL",    "LEFEBVRE",  "LEROY",    "ROUX",     "DAVID",    "BERTRAND",   "MOREL",
    "FOURNIER",   "GIRARD",   "BONNET",    "DUPONT",    "LAMBERT",  "FONTAINE", "ROUSSEAU", "VINCENT",    "MULLER",
    "LEFEVRE",    "FAURE",    "ANDRE",     "MERCIER",   "BLANC",    "GUERIN",   "BOYER",    "GARNIER",    "CHEVALIER",
    "FRANCOIS",   "LEGRAND",  "GAUTHIER",  "GARCIA",    "PERRIN",   "ROBIN",    "CLEMENT",  "MORIN",      "NICOLAS",
    "HENRY",      "ROUSSEL",  "MATHIEU",   "GAUTIER",   "MASSON",   "MARCHAND", "DUVAL",    "DENIS",      "DUMONT",
    "MARIE",      "LEMAIRE",  "NOEL",      "MEYER",     "DUFOUR",   "MEUNIER",  "BRUN",     "BLANCHARD",  "GIRAUD",
    "JOLY",       "RIVIERE",  "LUCAS",     "BRUNET",    "GAILLARD", "BARBIER",  "ARNAUD",   "MARTINEZ",   "GERARD",
    "ROCHE",      "RENARD",   "SCHMITT",   "ROY",       "LEROUX",   "COLIN",    "VIDAL",    "CARON",      "PICARD",
    "ROGER",      "FABRE",    "AUBERT",    "LEMOINE",   "RENAUD",   "DUMAS",    "LACROIX",  "OLIVIER",    "PHILIPPE",
    "BOURGEOIS",  "PIERRE",   "BENOIT",    "REY",       "LECLERC",  "PAYET",    "ROLLAND",  "LECLERCQ",   "GUILLAUME",
    "LECOMTE",    "LOPEZ",    "JEAN",      "DUPUY",     "GUILLOT",  "HUBERT",   "BERGER",   "CARPENTIER", "SANCHEZ",
    "DUPUIS",     "MOULIN",   "LOUIS",     "DESCHAMPS", "HUET",     "VASSEUR",  "PEREZ",    "BOUCHER",    "FLEURY",
    "ROYER",      "KLEIN",    "JACQUET",   "ADAM",      "PARIS",    "POIRIER",  "MARTY",    "AUBRY",      "GUYOT",
    "D'ALEMBERT", "D'ARTOIS", "L'HERMITE", "ÉLUARD",    "ÉMERY",
};
const std::vector<std::string> firstNames = {
    "Jean",      "Marie",   "Pierre",   "Jeanne",  "Michel",   "Françoise", "André",    "Monique",    "Philippe",
    "Catherine", "Louis",   "Nathalie", "Alain",   "Isabelle", "Jacques",   "Sylvie",   "Bernard",    "Anne",
    "Henri",     "Martine", "Claude",   "Nicole",  "Daniel",   "Christine", "François", "Hélène",     "Paul",
    "Sophie",    "Georges", "Valérie",  "René",    "Céline",   "Marcel",    "Camille",  "Émile",      "Élise",
    "Victor",    "Alice",   "Gustave",  "Colette", "Honoré",   "Simone",    "Albert",   "Marguerite", "Jules",
    "Louise",    "Romain",  "Irène",    "Antoine", "Agathe",
};
const std::vector<std::string> publisherForms = {"Éditions ", "Librairie ", "Presses ", "", "Maison "};
const std::vector<std::string> categoryNames = {
    "ROMANS",   "POLICIERS",        "SCIENCE-FICTION", "FANTASTIQUE", "HISTOIRE",   "BIOGRAPHIES", "POESIE",  "THEATRE",
    "ESSAIS",   "PHILOSOPHIE",      "SCIENCES",        "ARTS",        "MUSIQUE",    "CINEMA",      "VOYAGES", "CUISINE",
    "JEUNESSE", "BANDES DESSINEES", "RELIGION",        "DROIT",       "ECONOMIE",   "POLITIQUE",   "LANGUES", "NATURE",
    "SPORTS",   "JARDINAGE",        "BRICOLAGE",       "MEDECINE",    "GEOGRAPHIE", "CLASSIQUES",
};
const std::vector<std::string> subCategoryNames = {"généralités", "XIXe siècle", "XXe siècle", "contemporain",
                                                   "étrangers",   "poche",       "illustrés",  "anciens",
                                                   "revues",      "divers"};
const std::vector<std::string> types = {"Roman", "Essai", "Poésie", "Théâtre", "Album", "Manuel", "Revue"};
// pick() is uniform, so the repeated entry is what gives French about half of the books.
const std::vector<std::string> languages = {"français", "français", "français", "anglais", "allemand", "italien"};

class Generator
{
public:
    // The seed depends on the number of books alone, so one size gets the same draws each time and
    // another size gets its own: 1000 books give 7919017.
    explicit Generator(int books) : m_random(static_cast<std::mt19937_64::result_type>(books) * 7919u + 17u) {}

    // Gives 0 to n - 1, both included; n must be at least 1, since the distribution needs a range
    // that is not reversed.
    int below(int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    const std::string& pick(const std::vector<std::string>& words)
    {
        return words[static_cast<size_t>(below(static_cast<int>(words.size())))];
    }

    std::string title()
    {
        const size_t first = static_cast<size_t>(below(static_cast<int>(firstWords.size())));
        std::string text = firstWords[first];
        if (first < articleCount) {
            // An elided article takes its noun without a space: L' and jardin give L'jardin, while
            // Le gives Le jardin.
            text += (text.back() == '\'' ? "" : " ") + pick(nouns);
            if (below(2) == 0)
                text += pick(links) + pick(nouns);
        } else {
            text += pick(links) + pick(nouns);
        }
        return text;
    }

    // Words of the nouns list, about length characters.
    std::string prose(int length)
    {
        std::string text;
        // size() counts bytes, and an accented letter takes two in UTF-8. The last word may run
        // past length; a length of 0 gives an empty text.
        while (static_cast<int>(text.size()) < length) {
            if (!text.empty())
                text += below(8) == 0 ? ". " : " ";
            text += pick(nouns);
        }
        return text;
    }

    // Gives day/month/year with padded day and month, such as 05/03/1850. Days stop at 28 so that
    // each month has them, and both years are included: 1800 to 1960 draws from 161 values.
    std::string typedDate(int fromYear, int toYear)
    {
        return QStringLiteral("%1/%2/%3")
            .arg(1 + below(28), 2, 10, QLatin1Char('0'))
            .arg(1 + below(12), 2, 10, QLatin1Char('0'))
            .arg(fromYear + below(toYear - fromYear + 1))
            .toStdString();
    }

    // Gives the shape of an ISBN, such as 978-2-0042-1234-7. The last digit is drawn like the
    // others, not computed from them, and nothing keeps two books from getting the same number.
    std::string isbn()
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "978-2-%04d-%04d-%d", below(10000), below(10000), below(10));
        return buffer;
    }

    // Lets std::shuffle draw from the same engine, so that the choice of lent books also follows
    // from the seed.
    std::mt19937_64& engine() { return m_random; }

private:
    std::mt19937_64 m_random;
};

// Fills tables that must already exist, with the rows referred to before those that refer to them.
// Books get their category, storage, author and publisher ids by arithmetic, not by query, so they
// rely on the ids running as the earlier loops number them. A failing statement throws, and the
// transaction is rolled back as it goes out of scope.
void fillCatalogue(SQLite::Database& db, int books, bool covers)
{
    Generator gen(books);
    // 100000 books give 20000 authors, 2000 publishers and 10000 loans; 3 books give 1, 1 and 0.
    // The minimum of 1 keeps below() usable when a book draws its author and publisher.
    const int authors = std::max(1, books / 5);
    const int publishers = std::max(1, books / 50);
    const int loans = books / 10;

    SQLite::Transaction transaction(db);

    SQLite::Statement category(db, "INSERT INTO categories (idc, nomcate) VALUES (?, ?)");
    SQLite::Statement subCategory(
        db, "INSERT INTO souscategorie (idsc, nomsouscat, refdanscat, refmere) VALUES (?, ?, ?, ?)");
    for (int c = 0; c < categoryCount; ++c) {
        const int idc = 10 + c;
        category.bind(1, idc);
        category.bind(2, categoryNames[static_cast<size_t>(c)]);
        category.exec();
        // A statement that has run must be reset before it takes new values. The reset keeps the
        // old bindings, so each round has to bind every parameter again.
        category.reset();
        for (int s = 0; s < subCategoriesPerCategory; ++s) {
            const int ref = 10 + s;
            // The id joins two two-digit numbers: category 12 and reference 13 give 1213. The
            // books build the same id from c and s, so both formulas must change together.
            subCategory.bind(1, idc * 100 + ref);
            subCategory.bind(2, subCategoryNames[static_cast<size_t>(s)]);
            subCategory.bind(3, ref);
            subCategory.bind(4, idc);
            subCategory.exec();
            subCategory.reset();
        }
    }

    SQLite::Statement storage(db, "INSERT INTO rangement (id, nom) VALUES (?, ?)");
    for (int i = 1; i <= storageCount; ++i) {
        storage.bind(1, i);
        storage.bind(2, "Étagère " + std::to_string(i));
        storage.exec();
        storage.reset();
    }

    SQLite::Statement author(db, "INSERT INTO auteur (nom, prenom, naissance, mort, notes, id, image, "
                                 "lieudenaissance, nationalite, biographie) VALUES (?, ?, ?, ?, ?, ?, '0', ?, ?, ?)");
    for (int i = 1; i <= authors; ++i) {
        const bool dated = gen.below(2) == 0;
        author.bind(1, gen.pick(familyNames));
        author.bind(2, gen.pick(firstNames));
        author.bind(3, dated ? gen.typedDate(1800, 1960) : std::string());
        // About half of the authors have a birth date, and about half of those a death date.
        // Deaths start in 1961, the year after the last possible birth, so none comes before its
        // birth.
        author.bind(4, dated && gen.below(2) == 0 ? gen.typedDate(1961, 2020) : std::string());
        author.bind(5, gen.prose(60));
        author.bind(6, i);
        author.bind(7, "Ville " + std::to_string(gen.below(500)));
        author.bind(8, gen.below(4) == 0 ? "belge" : "française");
        author.bind(9, gen.prose(300));
        author.exec();
        author.reset();
    }

    SQLite::Statement publisher(db, "INSERT INTO editeur (nomediteur, adresse1, adresse2, codepostal, ville, notes, "
                                    "id, annefondation, fondateur, pays, editeurnotes) "
                                    "VALUES (?, ?, '', ?, ?, '', ?, ?, ?, 'France', ?)");
    for (int i = 1; i <= publishers; ++i) {
        const std::string family = gen.pick(familyNames);
        publisher.bind(1, gen.pick(publisherForms) + family);
        publisher.bind(2, std::to_string(1 + gen.below(200)) + " rue " + gen.pick(nouns));
        publisher.bind(3, 10000 + gen.below(85000));
        publisher.bind(4, "Ville " + std::to_string(gen.below(500)));
        publisher.bind(5, i);
        publisher.bind(6, 1800 + gen.below(220));
        publisher.bind(7, gen.pick(firstNames) + " " + family);
        publisher.bind(8, gen.prose(80));
        publisher.exec();
        publisher.reset();
    }

    SQLite::Statement book(db, "INSERT INTO livres (titre, auteur, edition, sortie, isbn, note, resume, id, image, "
                               "rangement, type, langue, categorie, souscategorie, classement, coauteur) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // One counter per sub-category, in slot c * 10 + s: c = 2 and s = 3 use slot 23. The books of
    // a sub-category are thus ranked 1, 2, 3 and so on without gaps, in the order of their ids.
    std::vector<int> nextRank(static_cast<size_t>(categoryCount * subCategoriesPerCategory), 1);
    const QByteArray cover = covers ? SyntheticCatalogue::cover() : QByteArray();
    for (int i = 1; i <= books; ++i) {
        const int c = gen.below(categoryCount);
        const int s = gen.below(subCategoriesPerCategory);
        const int idc = 10 + c;
        const int authorId = 1 + gen.below(authors);
        // About one book in ten draws a co-author; 0 means none. Drawing the author again also
        // ends as 0, so with a single author there are no co-authors.
        int coAuthor = gen.below(10) == 0 ? 1 + gen.below(authors) : 0;
        if (coAuthor == authorId)
            coAuthor = 0;
        book.bind(1, gen.title());
        book.bind(2, authorId);
        book.bind(3, 1 + gen.below(publishers));
        book.bind(4, 1850 + gen.below(175));
        book.bind(5, gen.isbn());
        book.bind(6, gen.prose(60));
        book.bind(7, gen.prose(400));
        book.bind(8, i);
        // Books 5, 10, 15 and so on get the cover, by id and not by a draw: the other columns are
        // therefore the same as in a catalogue of that size without covers.
        if (covers && i % 5 == 0) {
            book.bind(9, cover.constData(), static_cast<int>(cover.size()));
        } else {
            book.bind(9, "0");
        }
        book.bind(10, 1 + gen.below(storageCount));
        book.bind(11, gen.pick(types));
        book.bind(12, gen.pick(languages));
        book.bind(13, idc);
        book.bind(14, idc * 100 + 10 + s);
        book.bind(15, nextRank[static_cast<size_t>(c * subCategoriesPerCategory + s)]++);
        book.bind(16, coAuthor);
        book.exec();
        book.reset();
    }

    // Loans of distinct books: every other one still open.
    std::vector<int> bookIds(static_cast<size_t>(books));
    std::iota(bookIds.begin(), bookIds.end(), 1);
    // The first entries of the shuffled ids are then distinct books, with no check for repeats.
    // Loans are a tenth of the books, so their index stays inside the list.
    std::shuffle(bookIds.begin(), bookIds.end(), gen.engine());
    SQLite::Statement loan(db, "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB, pretdateC) "
                               "VALUES (?, ?, ?, ?, ?, ?)");
    const qint64 firstDay = 14610; // 01/01/2010
    for (int i = 1; i <= loans; ++i) {
        // Seconds since 1970 at midnight UTC, on one of 5000 days from the first: day 14610 gives
        // 1262304000.
        const qint64 start = (firstDay + gen.below(5000)) * secondsPerDay;
        loan.bind(1, i);
        loan.bind(2, bookIds[static_cast<size_t>(i - 1)]);
        loan.bind(3, gen.pick(firstNames) + " " + gen.pick(familyNames));
        loan.bind(4, static_cast<int64_t>(start));
        // Even loans end 1 to 60 days after their start. Odd ones bind NULL, explicitly because
        // reset() would leave the previous loan's end date in place.
        if (i % 2 == 0)
            loan.bind(5, static_cast<int64_t>(start + (1 + gen.below(60)) * secondsPerDay));
        else
            loan.bind(5);
        loan.bind(6, static_cast<int64_t>(start + 3600 * (8 + gen.below(10))));
        loan.exec();
        loan.reset();
    }

    // No row is kept before this point: leaving earlier rolls them all back.
    transaction.commit();
}

} // namespace

namespace SyntheticCatalogue {

// The name carries what the rows depend on, size, covers and version, which lets ensure() choose a
// file by its name. 1000 books with covers give bench_1000_covers_v2.ovd.
QString fileName(int books, bool covers)
{
    return QStringLiteral("bench_%1%2_v%3.ovd")
        .arg(books)
        .arg(covers ? QStringLiteral("_covers") : QString())
        .arg(formatVersion);
}

QByteArray cover()
{
    // Computed on the first call and kept, so later calls return the same bytes. They stay empty
    // when no JPEG writer is available, which make() tests.
    static const QByteArray bytes = [] {
        // Colour bands with pixel noise: the noise keeps the file large enough at an ordinary quality.
        QImage image(coverWidth, coverHeight, QImage::Format_RGB32);
        std::mt19937 random(5);
        std::uniform_int_distribution<int> noise(-24, 24);
        for (int y = 0; y < coverHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Bands are 75 rows high and their four colours repeat every 300 rows: row 310 gives
            // 310 / 75 = 4, so band 0 again.
            const int band = (y / 75) % 4;
            for (int x = 0; x < coverWidth; ++x) {
                const int r = 60 + band * 40 + x / 8 + noise(random);
                const int g = 180 - band * 30 + noise(random);
                const int b = 90 + y / 6 + noise(random);
                // qRgb() keeps the low 8 bits of each value, so one outside 0 to 255 would wrap to
                // another shade. The sums above run from 36 to 253; clamping matters once their
                // constants change.
                line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
            }
        }
        const auto encode = [&image](int quality) {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", quality);
            return jpeg;
        };
        // The size grows with the quality: the lowest quality reaching the target, or the one just below it.
        int low = 1, high = 100;
        // Bisection over 1 to 100, in at most seven encodings: 50 is tried first, and if its file
        // is too small the search goes on from 51. When even 100 falls short, low ends at 100.
        while (low < high) {
            const int middle = (low + high) / 2;
            if (encode(middle).size() < coverTargetBytes)
                low = middle + 1;
            else
                high = middle;
        }
        const QByteArray above = encode(low);
        const QByteArray below = low > 1 ? encode(low - 1) : above;
        // The size nearest to 51200 bytes wins, the higher quality on a tie: 52000 is 800 off and
        // 50900 is 300 off, so the lower quality would be taken.
        return std::abs(above.size() - coverTargetBytes) <= std::abs(below.size() - coverTargetBytes) ? above
                                                                                                        : below;
    }();
    return bytes;
}

bool make(const QString& path, int books, bool covers)
{
    // Without the JPEG writer there would be no covers to time.
    if (covers && cover().isEmpty())
        return false;
    // Comes after the cover test, so that a failure there leaves the former file alone.
    QFile::remove(path);
    if (!CatalogueBase::create(path))
        return false;
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        fillCatalogue(db, books, covers);
    } catch (const SQLite::Exception&) {
        return false;
    }
    return true;
}

QString ensure(const QString& folder, int books, bool covers)
{
    QDir().mkpath(folder);
    const QString path = QFileInfo(QDir(folder).filePath(fileName(books, covers))).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        std::printf("making %s ...\n", qPrintable(path));
        // Making a large catalogue takes a while; the flush shows the message beforehand even when
        // the output is buffered.
        std::fflush(stdout);
        if (!make(path, books, covers)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
            return {};
        }
    }
    return path;
}

} // namespace SyntheticCatalogue
