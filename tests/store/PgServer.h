#pragma once
// The throw-away PostgreSQL server of the results database tests (pg-server.sh), started once
// per test program and stopped when it ends; each test gets a database of its own on it.

#include "toolkit/ChildProcess.h"
#include "toolkit/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <unistd.h>

class PgServer {
public:
    // The server, started on first use; null (with `why`) when the server binaries are absent
    // or it cannot start.
    static PgServer* Get(std::string& why) {
        static std::unique_ptr<PgServer> server;
        static std::string failure;
        static bool tried = false;
        if (!tried) {
            tried = true;
            auto s = std::make_unique<PgServer>();
            if (s->Start(failure)) {
                server = std::move(s);
            }
        }
        why = failure;
        return server.get();
    }

    ~PgServer() { Stop(); }

    // A fresh, empty database; returns its connection string.
    std::string NewDatabase() {
        const std::string name = "t" + std::to_string(++m_nDatabases);
        Admin("CREATE DATABASE " + name);
        return Conn(name);
    }
    // Stops and starts the server (the database "down" in the middle of a run).
    bool Stop() { return !m_dir.empty() && Script("stop") == 0; }
    bool Resume() { return Script("resume") == 0; }
    std::string Conn(const std::string& db) const {
        return "postgresql:///" + db + "?host=" + m_dir + "&port=5432&user=vorlane";
    }
    // Runs a statement on a database (by connection string) directly.
    static bool Exec(const std::string& conn, const std::string& sql) {
        PGconn* c = PQconnectdb(conn.c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult* r = PQexec(c, sql.c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            if (!ok) {
                std::fprintf(stderr, "%s", PQerrorMessage(c));
            }
            PQclear(r);
        }
        PQfinish(c);
        return ok;
    }

    bool Start(std::string& why) {
        char tmpl[] = "/tmp/vorlane-pg-XXXXXX";
        if (!mkdtemp(tmpl)) {
            why = "cannot make a folder for the PostgreSQL server";
            return false;
        }
        m_dir = tmpl;
        const int rc = RunProcess(PG_SERVER_SCRIPT, {"start", m_dir, std::to_string(getpid())},
                                  {ChildOptions::Output::Discard, {}})
                           .status;
        if (rc != 0) {
            why = rc == 77
                      ? "PostgreSQL server binaries are not installed (scripts/deps.sh installs "
                        "the package postgresql)"
                      : "the PostgreSQL server did not start; see " + m_dir + "/server.log";
            m_dir.clear();
            return false;
        }
        return true;
    }

private:
    int Script(const char* command) {
        return RunProcess(PG_SERVER_SCRIPT, {command, m_dir}, {ChildOptions::Output::Inherit, {}})
            .status;
    }
    void Admin(const std::string& sql) { Exec(Conn("postgres"), sql); }

    std::string m_dir;
    int m_nDatabases = 0;
};
