// store_bench WORKDIR [--files N] [--pg CONNECTION] [--only-files 1] [--only lot|save]
//
// (--only-files: step 1 alone, the files left in WORKDIR/files, for a look at a lot.
// --only lot: step 4's timing alone, over the databases an earlier run grew in WORKDIR and
// the server; --only save: step 5 alone.) Times are wall clock and CPU (user + system), with
// the machine's load average, since the machine may be shared.
// 1. Makes N results files (default 10,000) of amplifiers from the simulator's device model,
//    each with its own noise floor and compression, saved by the real writer, their times
//    spread over 30 days.
// 2. Reads and analyses them all in one process (the work of vorlane-cli analyse without the
//    program start), and runs vorlane-cli analyse as a program on 200 of them.
// 3. vorlane-cli ingest of the whole folder into a fresh SQLite file (and PostgreSQL database):
//    files per second, and its ratio to both readings of step 2.
// 4. Grows each database to 10 times as many tests (points included) and times
//    vorlane-cli lot --json over them.
// 5. The time recording adds to saving one results file (open, replay the empty queue,
//    record), averaged over 50 saves.

#include "results/ResultsFile.h"
#include "results/VorlaneDoc.h"
#include "sim/DutModel.h"
#include "store/Recorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <libpq-fe.h>
#include <random>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <utime.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Draws exactly three numbers from rng for each unit, so a given seed and call order always yields
// the same amplifiers. The sweep has 101 points, from -50.0 dBm (i = 0) to 0.0 dBm (i = 100) in
// steps of 0.5, which fills the x axis set here. A change to the range has to be made in the loop
// and in fGraphXMin/fGraphXMax together.
void MakeDoc(CVorlaneDoc& doc, std::mt19937& rng, int unit) {
    std::normal_distribution<float> floor(-70.0f, 1.5f), comp(0.0f, 1.0f), nprc(10.0f, 1.0f);
    DutModel dut;
    dut.m_fNoiseFloor = floor(rng);
    dut.m_fCompression = comp(rng);
    dut.m_fNprAtCompression = nprc(rng);
    SweepStartValues v;
    v.strFreqRange = "5:42 MHz";
    v.strNotchFreq = "21.4 MHz";
    v.fGraphXMin = -50;
    v.fGraphXMax = 0;
    v.fGraphYMin = 0;
    v.fGraphYMax = 80;
    v.fSpecLimit = 45;
    v.fRangeLimit = 15;
    v.strTestName = "Lot bench";
    v.strTechnician = "Bench";
    v.strModel = "AMP-7";
    // Unit 0 becomes SN100000. TimeRecordedSave passes 900000 and up, giving SN1000000 onwards, so
    // its serials stay apart from those of a lot of up to 900,000 files.
    v.strSerial = "SN" + std::to_string(100000 + unit);
    doc.BeginSweep(v);
    for (int i = 0; i <= 100; ++i) {
        const float in = -50.0f + 0.5f * static_cast<float>(i);
        const DutReading r = dut.Measure(in);
        doc.AddMeasurement(in, r.m_fCarrier, r.m_fNoise, r.m_fNPR);
    }
    doc.m_strDateSaved = "12/14/26";
    // Comes last because the results are worked out from the points added above.
    doc.Analyse();
}

// Goes through the shell, so callers may use quotes and redirections. It returns only when the
// command has ended, which the wall clock figures and the children's CPU count both rely on.
int Run(const std::string& command) {
    return std::system(command.c_str());
}

// The string may hold several statements; the first one to fail ends the run. If that happens
// between BEGIN and COMMIT, closing the connection rolls the whole transaction back.
bool SqliteExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    }
    // SQLite hands out a handle even when opening fails, so both the error text above and this
    // close apply on either path.
    sqlite3_close(db);
    return ok;
}

// A failed connection needs no branch of its own: PQconnectdb still returns an object, PQexec then
// gives a null result, whose status reads as a fatal error, and PQclear accepts null. For a string
// of several statements the status is that of the last one run, and an error stops the rest.
bool PgExec(const std::string& conn, const std::string& sql) {
    PGconn* c = PQconnectdb(conn.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) {
        std::fprintf(stderr, "postgresql: %s\n", PQerrorMessage(c));
    }
    PQclear(r);
    PQfinish(c);
    return ok;
}

// Nine copies of every recorded test (and its points), each under a file path of its own.
std::string GrowSql(int copy) {
    const std::string k = std::to_string(copy);
    // The order here must match the SELECT list below position by position, so a new column goes
    // into both at the same place. The id is left out because each copy needs one of its own,
    // which the points are then joined to.
    const char* cols =
        "station, file_path, content_hash, saved_at, recorded_at, file_version, date_saved, "
        "test_name, technician, model, serial, notes, freq_range, notch_freq, definition, "
        "steps, instrument_model, instrument_firmware, instrument_serial, units, spec_limit, "
        "range_limit, min_passing, max_passing, dynamic_range, max_npr, max_npr_input, "
        "verdict, all_steps, software_version, point_count, failure_cause";
    // For copy 3, a path ending in SN000042.txt becomes SN000042.txt#3 and serial SN100042 becomes
    // SN100042-3. The NOT LIKE filter copies only the originals, so each round adds the same
    // number of tests; without it every round would double the table, 512 times after nine rounds
    // instead of 10. The second statement finds each new test through its original's path plus the
    // suffix, so it has to run after the first.
    return std::string("INSERT INTO tests (") + cols + ") SELECT station, file_path || '#" + k +
           "', content_hash || '" + k +
           "', saved_at, recorded_at, file_version, date_saved, test_name, technician, model, "
           "serial || '-" +
           k +
           "', notes, freq_range, notch_freq, definition, steps, instrument_model, "
           "instrument_firmware, instrument_serial, units, spec_limit, range_limit, "
           "min_passing, max_passing, dynamic_range, max_npr, max_npr_input, verdict, "
           "all_steps, software_version, point_count, failure_cause FROM tests WHERE file_path "
           "NOT LIKE '%#%';"
           "INSERT INTO points SELECT n.id, p.idx, p.input, p.carrier, p.noise, p.npr, p.ns_tmp, "
           "p.fs_tmp, p.rx_tmp, p.dn_tmp, p.tx_comp, p.rx_comp FROM tests n JOIN tests o ON "
           "n.station = o.station AND n.file_path = o.file_path || '#" +
           k + "' JOIN points p ON p.test_id = o.id;";
}

// The figure is a running total, so callers subtract an earlier reading. With RUSAGE_CHILDREN it
// covers only child processes that have ended and been waited for.
double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Takes the first number of /proc/loadavg, the one-minute average. A file that cannot be opened or
// parsed gives "load 0.0", the same text as an idle machine.
std::string Load() {
    double one = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &one) != 1) {
            one = 0;
        }
        std::fclose(f);
    }
    char text[32];
    std::snprintf(text, sizeof text, "load %.1f", one);
    return text;
}

// Runs the program five times for each output form and sorts the figures, so index 2 is the median
// and index 0 the best: 1.2, 0.9, 1.0, 3.0, 1.1 give a median of 1.1 and a best of 0.9. Wall and
// CPU times are sorted separately, so the two medians may come from different runs.
void TimeLot(const std::string& cli, const std::string& db, const char* name) {
    for (const char* output : {"--json", ""}) {
        std::vector<double> times, cpu;
        for (int i = 0; i < 5; ++i) {
            const double c = CpuSeconds(RUSAGE_CHILDREN);
            const auto a = Clock::now();
            // The quotes keep a PostgreSQL connection string with spaces in one argument. An empty
            // output simply leaves the option out, which asks for the table.
            Run(cli + " lot " + output + " --db '" + db + "' > /dev/null");
            times.push_back(Seconds(a, Clock::now()));
            cpu.push_back(CpuSeconds(RUSAGE_CHILDREN) - c);
        }
        std::sort(times.begin(), times.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("lot %s over the grown %s database: wall median %.3f s (best %.3f s), "
                    "program CPU median %.3f s (%s)\n",
                    *output ? output : "(table)", name, times[2], times[0], cpu[2], Load().c_str());
    }
}

void TimeRecordedSave(const std::string& dir, const std::string& target, const char* name,
                      const Profile& settings) {
    fs::create_directories(dir);
    StoreConfig config;
    config.target = target;
    config.station = "bench";
    config.queueDir = QueueDirectory(dir, target);
    // A fixed seed gives every target the same 50 documents, so the SQLite and PostgreSQL figures
    // compare like with like.
    std::mt19937 rng(7);
    double plain = 0;
    double recorded = 0;
    double cpu = 0;
    const int n = 50;
    for (int i = 0; i < n; ++i) {
        CVorlaneDoc doc(settings);
        MakeDoc(doc, rng, 900000 + i);
        const auto a = Clock::now();
        SaveResultsFile(dir + "/plain" + std::to_string(i) + ".txt", doc);
        const auto b = Clock::now();
        const std::string path = dir + "/rec" + std::to_string(i) + ".txt";
        const double c0 = CpuSeconds(RUSAGE_SELF);
        SaveResultsFile(path, doc);
        const RecordResult r = RecordSavedTest(config, doc, path, {});
        const auto c = Clock::now();
        // Covers the second save as well as the recording, but only in this process: work done by
        // a PostgreSQL server is not in it.
        cpu += CpuSeconds(RUSAGE_SELF) - c0;
        if (!IsRecorded(r.outcome)) {
            std::fprintf(stderr, "not recorded: %s\n", r.message.c_str());
        }
        plain += Seconds(a, b);
        recorded += Seconds(b, c);
    }
    std::printf("recorded save (%s): %.2f ms against %.2f ms unrecorded: recording adds %.2f ms "
                "(a recorded save's CPU in the program %.2f ms; %s)\n",
                name, recorded / n * 1000, plain / n * 1000, (recorded - plain) / n * 1000,
                cpu / n * 1000, Load().c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: store_bench WORKDIR [--files N] [--pg CONNECTION]\n");
        return 2;
    }
    // Line buffering also holds when the output goes to a pipe or file, and keeps these lines in
    // order with what child programs print to the same output.
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes
    const std::string work = argv[1];
    int files = 10000;
    std::string pg;
    bool onlyFiles = false;
    std::string only;
    // Options are read strictly in pairs, which is why --only-files takes a value. A last option
    // without one is ignored, as are unknown pairs.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--only-files") {
            onlyFiles = std::string(argv[i + 1]) == "1";
        } else if (std::string(argv[i]) == "--only") {
            only = argv[i + 1];
        } else if (std::string(argv[i]) == "--files") {
            files = std::atoi(argv[i + 1]);
        } else if (std::string(argv[i]) == "--pg") {
            pg = argv[i + 1];
        }
    }
    const std::string cli = VORLANE_CLI;
    const std::string dir = work + "/files";
    const std::string sqlite = work + "/bench.sqlite";
    // Returns before anything is created or removed, so the databases must already be there from a
    // full run.
    if (only == "lot") {
        TimeLot(cli, sqlite, "SQLite");
        if (!pg.empty()) {
            TimeLot(cli, pg, "PostgreSQL");
        }
        return 0;
    }
    if (only == "save") {
        Profile saveSettings(work + "/Vorlane.ini");
        TimeRecordedSave(work + "/save-sqlite", work + "/save.sqlite", "SQLite", saveSettings);
        if (!pg.empty()) {
            TimeRecordedSave(work + "/save-pg", pg, "PostgreSQL", saveSettings);
        }
        return 0;
    }
    fs::create_directories(dir);
    Profile settings(work + "/Vorlane.ini");

    // 1. The files.
    std::mt19937 rng(2026);
    std::vector<std::string> paths;
    const std::time_t base = 1797235200; // 2026-12-14 00:00 UTC
    auto t0 = Clock::now();
    for (int i = 0; i < files; ++i) {
        CVorlaneDoc doc(settings);
        MakeDoc(doc, rng, i);
        char name[32];
        std::snprintf(name, sizeof name, "/SN%06d.txt", i);
        paths.push_back(dir + name);
        SaveResultsFile(paths.back(), doc);
        utimbuf times{};
        // The first file is dated a full 30 days before base; with 10,000 files the last is 259 s
        // before it. Multiplying before dividing keeps the spacing even, where 30 days / files
        // first would lose the remainder each time.
        times.actime = times.modtime = base - (30L * 86400L * (files - i)) / files;
        // Has to follow the save, since writing the file sets its modification time to now.
        utime(paths.back().c_str(), &times);
    }
    std::printf("%d results files made in %.2f s\n", files, Seconds(t0, Clock::now()));
    if (onlyFiles) {
        return 0;
    }

    // 2. Reading and analysing.
    t0 = Clock::now();
    int pass = 0;
    for (const std::string& p : paths) {
        // A new document for each file, so no points or verdict carry over from the one before.
        CVorlaneDoc doc(settings);
        OpenResultsFile(p, doc);
        pass += doc.m_bPass ? 1 : 0;
    }
    const double readRate = files / Seconds(t0, Clock::now());
    std::printf("read and analyse in one process: %.0f files/s (%d of %d pass)\n", readRate, pass,
                files);
    // Each run pays for a program start, so a sample is enough; the rate divides by the sample and
    // stays comparable with the whole-lot rates.
    const int sample = std::min(files, 200);
    t0 = Clock::now();
    for (int i = 0; i < sample; ++i) {
        Run(cli + " analyse " + paths[static_cast<size_t>(i)] + " > /dev/null");
    }
    const double analyseRate = sample / Seconds(t0, Clock::now());
    std::printf("vorlane-cli analyse FILE, one program run per file: %.0f files/s\n", analyseRate);

    // 3. Ingest.
    auto ingest = [&](const std::string& db, const char* name) {
        const auto a = Clock::now();
        // The log is overwritten on each call, so the last line shown below belongs to this
        // database.
        Run(cli + " ingest --db '" + db + "' " + dir + " > " + work + "/ingest.log 2>&1");
        const double rate = files / Seconds(a, Clock::now());
        std::printf("ingest into %s: %.0f files/s = %.2f x in-process reading, %.1f x "
                    "vorlane-cli analyse runs\n",
                    name, rate, rate / readRate, rate / analyseRate);
        Run("cat " + work + "/ingest.log | tail -n 1");
    };
    // Ingest must start from an empty database; removing a file that does not exist is no error.
    fs::remove(sqlite);
    ingest(sqlite, "SQLite");
    // Nothing empties the PostgreSQL database here, so --pg has to name a fresh one for a full
    // run.
    if (!pg.empty()) {
        ingest(pg, "PostgreSQL");
    }

    // 4. The lot over ten times as many tests.
    t0 = Clock::now();
    for (int k = 1; k <= 9; ++k) {
        // One transaction per copy, so its tests and their points go in together or not at all.
        SqliteExec(sqlite, "BEGIN;" + GrowSql(k) + "COMMIT;");
    }
    std::printf("SQLite grown to %d tests in %.1f s\n", files * 10, Seconds(t0, Clock::now()));
    TimeLot(cli, sqlite, "SQLite");
    if (!pg.empty()) {
        t0 = Clock::now();
        for (int k = 1; k <= 9; ++k) {
            PgExec(pg, "BEGIN;" + GrowSql(k) + "COMMIT;");
        }
        // Refreshes the planner's statistics after the bulk inserts, so the lot queries are not
        // planned for the much smaller tables. Its time counts towards the growth figure.
        PgExec(pg, "ANALYZE");
        std::printf("PostgreSQL grown to %d tests in %.1f s\n", files * 10,
                    Seconds(t0, Clock::now()));
        TimeLot(cli, pg, "PostgreSQL");
    }

    // 5. A recorded save.
    TimeRecordedSave(work + "/save-sqlite", work + "/save.sqlite", "SQLite", settings);
    if (!pg.empty()) {
        TimeRecordedSave(work + "/save-pg", pg, "PostgreSQL", settings);
    }
    return 0;
}
