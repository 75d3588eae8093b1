// The SQLite side of the index: schema, writing a manual's rows and tables, and the queries.
#include "index/store.h"

#include <sqlite3.h>

#include <cstring>

#include "wire/search_words.h"

namespace oxindex {

namespace {

// Keeps manuals, their pages and their words in one SQLite database and answers which pages hold
// given words. A store is opened first, which either prepares the schema for writing or insists on
// the right version for reading. Writing a manual replaces its rows and its word table in one
// transaction, and the id of its row names that table, so later lookups go from file name to id
// and from id to pages or hits. Text is folded on its way into the word tables, and a query must
// bring words folded the same way.
constexpr int kSchemaVersion = 1;
constexpr int kBusyMilliseconds = 10000;  // another tool writing the same directory's index
constexpr char kNameSeparator = '\n';

// A prepared statement, finalised on every way out.
class Statement {
public:
    // When preparing fails, s_ stays null, which sqlite3_finalize accepts, and ok_ makes row() and
    // run() give false without a step.
    Statement(sqlite3* db, const std::string& sql) { ok_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(s_); }
    bool ok() const { return ok_; }
    Statement& bind(int i, int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so callers may bind temporaries such as
        // the result of joined() or folded().
        sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& blob(int i, const std::string& v) {
        sqlite3_bind_blob(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool row() { return ok_ && sqlite3_step(s_) == SQLITE_ROW; }
    bool run() {
        if (!ok_) return false;
        const int rc = sqlite3_step(s_);
        // The reset lets the same statement be bound and run again, as put() does for each page,
        // and ends its hold on the database.
        sqlite3_reset(s_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    int64_t integer(int c) { return sqlite3_column_int64(s_, c); }
    double real(int c) { return sqlite3_column_double(s_, c); }
    std::string text(int c) {
        // SQLite gives a null pointer for a NULL column and also for a blob of no bytes; both come
        // back as an empty string.
        const void* p = sqlite3_column_blob(s_, c);
        return p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(s_, c))) : std::string();
    }

private:
    sqlite3_stmt* s_ = nullptr;
    bool ok_ = false;
};

// A table name cannot be a bound parameter, so it is built into the SQL; made from an integer, as
// in words7 for id 7, it needs no quoting.
std::string table_of(int64_t id) { return "words" + std::to_string(id); }

std::string folded(const std::string& text) {
    std::string out;
    for (const std::string& w : wire::search::words_of(text)) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

// split() gives the same list back as long as no name is empty or holds the separator.
std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) {
        if (!s.empty()) s += kNameSeparator;
        s += n;
    }
    return s;
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    for (size_t a = 0; a < s.size();) {
        size_t b = s.find(kNameSeparator, a);
        // The last name has no separator after it: b becomes the end of the string and a then
        // passes it, which ends the loop.
        if (b == std::string::npos) b = s.size();
        out.push_back(s.substr(a, b - a));
        a = b + 1;
    }
    return out;
}

// Every word as a prefix, all required: "tar"* AND "gz"*. Folded words hold only letters, digits and
// underscores, so they cannot break out of their quotes.
std::string match_expression(const std::vector<std::string>& words) {
    // An empty list would give an empty expression, so query() returns before it gets here without
    // words.
    std::string q;
    for (const std::string& w : words) {
        if (!q.empty()) q += " AND ";
        q += "\"" + w + "\"*";
    }
    return q;
}

}  // namespace

// sqlite3_close refuses while a statement is still open, so each Statement on this connection must
// be gone before the Store is.
Store::~Store() { sqlite3_close(db_); }

bool Store::exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db_);
    // The message is allocated by SQLite and must go back through sqlite3_free, after it has been
    // copied into error.
    sqlite3_free(message);
    return false;
}

std::unique_ptr<Store> Store::open(const std::string& path, bool write, std::string& error) {
    sqlite3* db = nullptr;
    const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own locking, so two threads must not use one
    // Store at the same time.
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // A failed open usually still gives a handle, which carries the message and has to be
        // closed; it is null when there was no memory for one.
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    // From here on the Store owns db and closes it on each return. It is declared before the
    // version statement, so that statement is finalised first.
    std::unique_ptr<Store> s(new Store(db));
    if (write) {
        if (!s->prepare_schema(error)) return nullptr;
        return s;
    }
    Statement version(db, "PRAGMA user_version");
    // Opening does not yet read the file, so one that is no database at all is found out here, by
    // the first statement to need its contents.
    if (!version.row() || version.integer(0) != kSchemaVersion) {
        error = "not an index of this version";
        return nullptr;
    }
    return s;
}

// A store of another version is emptied and made again: an index is only ever a copy of the manuals.
bool Store::prepare_schema(std::string& error) {
    Statement version(db_, "PRAGMA user_version");
    const int64_t v = version.row() ? version.integer(0) : -1;
    if (v == kSchemaVersion) return true;
    if (v != 0) {
        std::vector<std::string> tables;
        Statement list(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name NOT LIKE '%\\_%' ESCAPE '\\'");
        while (list.row()) tables.push_back(list.text(0));
        for (const std::string& t : tables)
            if (!exec(("DROP TABLE IF EXISTS \"" + t + "\"").c_str(), error)) return false;
    }
    // IF NOT EXISTS covers another tool making the tables between the version check and this lock.
    // The version is set in the same transaction, so it cannot be seen without the tables. The
    // number written here must change together with kSchemaVersion.
    return exec("BEGIN IMMEDIATE;"
                "CREATE TABLE IF NOT EXISTS manuals(id INTEGER PRIMARY KEY, file TEXT UNIQUE NOT NULL, name BLOB,"
                " man INTEGER, size INTEGER, mtime INTEGER, hash INTEGER);"
                "CREATE TABLE IF NOT EXISTS pages(manual INTEGER, topic INTEGER, title BLOB, names BLOB, man INTEGER,"
                " section BLOB, description BLOB, part INTEGER, PRIMARY KEY(manual, topic)) WITHOUT ROWID;"
                "PRAGMA user_version = 1;"
                "COMMIT;",
                error);
}

std::optional<StoredManual> Store::manual(const std::string& file) {
    Statement q(db_, "SELECT id, name, man, size, mtime, hash FROM manuals WHERE file = ?1");
    q.bind(1, file);
    if (!q.row()) return std::nullopt;
    StoredManual m;
    m.id = q.integer(0);
    m.name = q.text(1);
    m.man = q.integer(2) != 0;
    m.identity.size = q.integer(3);
    m.identity.mtime_ns = q.integer(4);
    // SQLite integers are signed, so put() stores the hash as int64_t and this cast brings back
    // the same 64 bits.
    m.identity.hash = uint64_t(q.integer(5));
    return m;
}

std::vector<std::string> Store::files() {
    std::vector<std::string> out;
    Statement q(db_, "SELECT file FROM manuals ORDER BY file");
    while (q.row()) out.push_back(q.text(0));
    return out;
}

bool Store::put(const std::string& file, const FileIdentity& id, const ox::Manual& m, std::string& error) {
    // Taking the write lock at the start keeps another writer from changing the row between the
    // lookup and the update.
    if (!exec("BEGIN IMMEDIATE", error)) return false;
    auto fail = [&](const std::string& what) {
        // The message is copied before the rollback, which would replace it with its own result.
        error = what + ": " + sqlite3_errmsg(db_);
        std::string ignored;
        exec("ROLLBACK", ignored);
        return false;
    };
    // Zero means no row yet, since SQLite numbers new rows from 1.
    int64_t manual_id = 0;
    {
        // The block finalises this statement early: SQLite refuses the DROP TABLE below while a
        // statement on the connection is still reading.
        Statement find(db_, "SELECT id FROM manuals WHERE file = ?1");
        find.bind(1, file);
        if (find.row()) manual_id = find.integer(0);
    }
    const bool man = converted_from_man_pages(m);
    if (manual_id) {
        // An update keeps the id, and with it the name of the word table; a replaced row would get
        // a new id and leave the old table behind.
        Statement update(db_, "UPDATE manuals SET name = ?2, man = ?3, size = ?4, mtime = ?5, hash = ?6 WHERE id = ?1");
        update.bind(1, manual_id).blob(2, m.name).bind(3, man).bind(4, id.size).bind(5, id.mtime_ns).bind(6, int64_t(id.hash));
        Statement clear(db_, "DELETE FROM pages WHERE manual = ?1");
        clear.bind(1, manual_id);
        if (!update.run() || !clear.run()) return fail("cannot record " + file);
    } else {
        Statement insert(db_, "INSERT INTO manuals(file, name, man, size, mtime, hash) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        insert.bind(1, file).blob(2, m.name).bind(3, man).bind(4, id.size).bind(5, id.mtime_ns).bind(6, int64_t(id.hash));
        if (!insert.run()) return fail("cannot record " + file);
        // Must be read right after this insert, because inserts into the word table change the
        // value too.
        manual_id = sqlite3_last_insert_rowid(db_);
    }
    const std::string table = table_of(manual_id);
    std::string sql_error;
    // With content='' FTS5 keeps the word index but not the text, and old entries cannot simply be
    // deleted, so the table is made afresh. The tokenchars option keeps the underscore inside
    // words, as the folding does.
    if (!exec(("DROP TABLE IF EXISTS " + table + ";CREATE VIRTUAL TABLE " + table +
               " USING fts5(title, names, body, content='', detail=column, tokenize=\"ascii tokenchars '_'\")")
                  .c_str(),
              sql_error))
        return fail("cannot make the word table of " + file);
    Statement page(db_, "INSERT INTO pages VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    // Prepared after the table exists, since preparing fails for a table SQLite does not know.
    Statement words(db_, "INSERT INTO " + table + "(rowid, title, names, body) VALUES(?1, ?2, ?3, ?4)");
    for (const PageEntry& e : page_entries(m)) {
        // The texts go in as blobs so that their code page 437 bytes, which need not be valid
        // UTF-8, come back unchanged.
        page.bind(1, manual_id).bind(2, e.topic).blob(3, e.title).blob(4, joined(e.names)).bind(5, e.man);
        page.blob(6, e.section).blob(7, e.description).bind(8, e.part);
        // The topic number serves as rowid, which is how query() gets from a match back to its
        // page.
        words.bind(1, e.topic).bind(2, folded(e.title)).bind(3, folded(joined(e.names)));
        words.bind(4, folded(page_body(m.topics[e.topic])));
        if (!page.run() || !words.run()) return fail("cannot record the pages of " + file);
    }
    if (!exec("COMMIT", error)) return fail("cannot record " + file);
    return true;
}

bool Store::remove(const std::string& file, std::string& error) {
    const std::optional<StoredManual> m = manual(file);
    // A file with no row counts as removed, so the same name may be given twice.
    if (!m) return true;
    const std::string id = std::to_string(m->id);
    return exec(("BEGIN IMMEDIATE;DROP TABLE IF EXISTS " + table_of(m->id) + ";DELETE FROM pages WHERE manual = " + id +
                 ";DELETE FROM manuals WHERE id = " + id + ";COMMIT")
                    .c_str(),
                error);
}

std::vector<PageEntry> Store::pages(int64_t id) {
    std::vector<PageEntry> out;
    Statement q(db_, "SELECT topic, title, names, man, section, description, part FROM pages WHERE manual = ?1 ORDER BY topic");
    q.bind(1, id);
    while (q.row()) {
        PageEntry e;
        e.topic = uint16_t(q.integer(0));
        e.title = q.text(1);
        const std::string names = q.text(2);
        if (!names.empty()) e.names = split(names);
        e.man = q.integer(3) != 0;
        e.section = q.text(4);
        e.description = q.text(5);
        e.part = int(q.integer(6));
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<TextHit> Store::query(int64_t id, const std::vector<std::string>& words, size_t limit) {
    std::vector<TextHit> out;
    if (words.empty()) return out;
    const std::string table = table_of(id), expr = match_expression(words);
    // The weights follow the column order title, names, body. bm25() gives better matches lower
    // numbers, so the ascending order on the second result column puts the best first.
    const std::string sql = "SELECT rowid, bm25(" + table + ", 10.0, 10.0, 1.0) FROM " + table + " WHERE " + table +
                            " MATCH ?1 ORDER BY 2 LIMIT ?2";
    {
        Statement names(db_, sql);
        // The filter covers both columns together: for tar and gz, one word may stand in the title
        // and the other in the names.
        names.bind(1, "{title names} : (" + expr + ")").bind(2, int64_t(limit));
        while (names.row()) out.push_back({uint16_t(names.integer(0)), names.real(1), true});
    }
    Statement all(db_, sql);
    // This pass finds the name hits again, so room is added for them: with limit 10 and 3 name
    // hits it asks for 13 rows, and skipping up to 3 still leaves 10.
    all.bind(1, expr).bind(2, int64_t(limit + out.size()));
    size_t others = 0;
    while (others < limit && all.row()) {
        const uint16_t topic = uint16_t(all.integer(0));
        bool seen = false;
        for (const TextHit& h : out) seen = seen || (h.on_name && h.topic == topic);
        if (seen) continue;
        out.push_back({topic, all.real(1), false});
        ++others;
    }
    return out;
}

}  // namespace oxindex
