/*
 * Describes a test record column by column, so that storing, loading and queueing share one table.
 * Each entry pairs a getter, which turns a struct member into an SqlValue, with a setter, which
 * fills that member from optional text. Small converters do the work in each direction, and the
 * builder functions bind them to a member pointer; columns with rules of their own spell out their
 * lambdas. An absent value leaves as std::monostate and comes back as a missing or empty cell, so
 * the two halves of an entry must agree on what stands for absent.
 */
#include "store/RecordFields.h"

#include <cstdio>
#include <cstdlib>

namespace {

SqlValue Text(const std::string& s) {
    return s;
}
SqlValue Real(double d) {
    return d;
}
SqlValue OptReal(const std::optional<double>& d) {
    if (d) {
        return *d;
    }
    return std::monostate{};
}
// The cast picks the variant's std::int64_t alternative exactly; where that type is long, a long
// long is a different type and would not match it by itself.
SqlValue Int(long long v) {
    return static_cast<std::int64_t>(v);
}

std::string ToStr(const std::optional<std::string>& cell) {
    return cell ? *cell : std::string();
}
// NULL, empty text and text that does not start with a number all come back as 0.0, so a column
// that must tell "no value" from zero needs ToOptReal.
double ToReal(const std::optional<std::string>& cell) {
    return cell ? std::strtod(cell->c_str(), nullptr) : 0.0;
}
// Empty text counts as absent because the queue writes NULL as "". Without that test strtod would
// turn a missing value into a real 0.
std::optional<double> ToOptReal(const std::optional<std::string>& cell) {
    if (!cell || cell->empty()) {
        return std::nullopt;
    }
    return std::strtod(cell->c_str(), nullptr);
}
// The caller chooses what absence reads as, usually a number the column does not otherwise hold:
// -1 for steps, where 0 is a valid count.
long long ToInteger(const std::optional<std::string>& cell, long long absent) {
    if (!cell || cell->empty()) {
        return absent;
    }
    return std::strtoll(cell->c_str(), nullptr, 10);
}

using TextMember = std::string TestRecord::*;
using RealMember = double TestRecord::*;
using OptRealMember = std::optional<double> TestRecord::*;

// Both lambdas capture the same member pointer by value, so a column cannot be read from one
// member and loaded into another.
RecordField TextField(const char* column, TextMember m, int since = 1, const char* type = "TEXT") {
    return {column,
            type,
            since,
            true,
            [m](const TestRecord& r) { return Text(r.*m); },
            [m](TestRecord& r, const std::optional<std::string>& c) { r.*m = ToStr(c); }};
}
// The record's identity and time: never NULL.
RecordField KeyField(const char* column, TextMember m) {
    return TextField(column, m, 1, "TEXT NOT NULL");
}
RecordField RealField(const char* column, RealMember m, int since = 1) {
    return {column,
            "DOUBLE PRECISION",
            since,
            true,
            [m](const TestRecord& r) { return Real(r.*m); },
            [m](TestRecord& r, const std::optional<std::string>& c) { r.*m = ToReal(c); }};
}
RecordField OptRealField(const char* column, OptRealMember m) {
    return {column,
            "DOUBLE PRECISION",
            1,
            true,
            [m](const TestRecord& r) { return OptReal(r.*m); },
            [m](TestRecord& r, const std::optional<std::string>& c) { r.*m = ToOptReal(c); }};
}

// RecordColumnList and SerializeRecord walk this list in order. ParseRecord finds fields by column
// name, so renaming a queued column makes it skip that value in entries already waiting.
const std::vector<RecordField> kFields = {
    KeyField("station", &TestRecord::station),
    KeyField("file_path", &TestRecord::filePath),
    KeyField("content_hash", &TestRecord::contentHash),
    KeyField("saved_at", &TestRecord::savedAt),
    // When the database took the record: made at the INSERT, never queued or loaded.
    {"recorded_at", "TEXT NOT NULL", 1, false, [](const TestRecord&) { return Text(UtcNowIso()); },
     [](TestRecord&, const std::optional<std::string>&) {}},
    {"file_version", "INTEGER", 1, true, [](const TestRecord& r) { return Int(r.fileVersion); },
     [](TestRecord& r, const std::optional<std::string>& c) {
         r.fileVersion = static_cast<int>(ToInteger(c, 0));
     }},
    TextField("date_saved", &TestRecord::dateSaved),
    TextField("test_name", &TestRecord::testName),
    TextField("technician", &TestRecord::technician),
    TextField("model", &TestRecord::model),
    TextField("serial", &TestRecord::serial),
    TextField("notes", &TestRecord::notes),
    TextField("freq_range", &TestRecord::freqRange),
    TextField("notch_freq", &TestRecord::notchFreq),
    TextField("definition", &TestRecord::definition),
    {"steps", "INTEGER", 1, true,
     [](const TestRecord& r) -> SqlValue {
         // A negative count means unknown and is stored as NULL. In the queue, -1 becomes "",
         // which the setter reads back as -1, while 0 stays "0".
         if (r.steps >= 0) {
             return Int(r.steps);
         }
         return std::monostate{};
     },
     [](TestRecord& r, const std::optional<std::string>& c) {
         r.steps = static_cast<int>(ToInteger(c, -1));
     }},
    TextField("instrument_model", &TestRecord::instrumentModel),
    TextField("instrument_firmware", &TestRecord::instrumentFirmware),
    TextField("instrument_serial", &TestRecord::instrumentSerial),
    TextField("units", &TestRecord::units),
    RealField("spec_limit", &TestRecord::specLimit),
    RealField("range_limit", &TestRecord::rangeLimit),
    OptRealField("min_passing", &TestRecord::minPassing),
    OptRealField("max_passing", &TestRecord::maxPassing),
    RealField("dynamic_range", &TestRecord::dynamicRange),
    OptRealField("max_npr", &TestRecord::maxNpr),
    OptRealField("max_npr_input", &TestRecord::maxNprInput),
    {"verdict", "TEXT NOT NULL", 1, true,
     [](const TestRecord& r) { return Text(VerdictName(r.verdict)); },
     [](TestRecord& r, const std::optional<std::string>& c) {
         // Text that names no verdict loads as Fail, so an unknown result never passes for a good
         // one. ParseRecord refuses such an entry before it gets here.
         if (!ParseVerdict(ToStr(c), r.verdict)) {
             r.verdict = Verdict::Fail;
         }
     }},
    {"all_steps", "INTEGER", 1, true,
     [](const TestRecord& r) -> SqlValue {
         if (r.allSteps) {
             return Int(*r.allSteps ? 1 : 0);
         }
         return std::monostate{};
     },
     [](TestRecord& r, const std::optional<std::string>& c) {
         // Three states travel in one integer: true is 1, false is 0, and NULL or "" becomes -1
         // here and then nullopt.
         const long long v = ToInteger(c, -1);
         r.allSteps = v < 0 ? std::nullopt : std::optional<bool>(v != 0);
     }},
    TextField("software_version", &TestRecord::softwareVersion),
    // The number of points, for the questions that do not read them: made from the points.
    {"point_count", "INTEGER NOT NULL", 1, false,
     [](const TestRecord& r) { return Int(static_cast<long long>(r.points.size())); },
     [](TestRecord&, const std::optional<std::string>&) {}},
    TextField("failure_cause", &TestRecord::failureCause, 2),
    RealField("noise_floor", &TestRecord::noiseFloor, 4),
    TextField("save_id", &TestRecord::saveId, 4),
    // Made when the record goes in (store/ResultsStore.cpp), never queued.
    {"content_repeat", "INTEGER NOT NULL DEFAULT 0", 4, false,
     [](const TestRecord& r) -> SqlValue { return static_cast<std::int64_t>(r.contentRepeat); },
     [](TestRecord& r, const std::optional<std::string>& c) {
         r.contentRepeat = static_cast<int>(ToInteger(c, 0));
     }},
};

} // namespace

const std::vector<RecordField>& RecordFields() {
    return kFields;
}

std::string RecordColumnList() {
    std::string out;
    // The queued flag is not consulted, so columns made while recording, such as recorded_at, are
    // listed too. The separator is left out while the result is still empty, giving "station,
    // file_path" with no leading comma.
    for (const RecordField& f : kFields) {
        out += (out.empty() ? "" : ", ") + std::string(f.column);
    }
    return out;
}

std::string SqlValueText(const SqlValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&value)) {
        char buf[40];
        // Seventeen significant digits are enough for strtod to give back the identical double:
        // 0.1 is written as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    if (const auto* s = std::get_if<std::string>(&value)) {
        return *s;
    }
    // What remains is NULL. It gives the same text as an empty string, so the difference between
    // them is lost here and each setter decides what "" means.
    return {};
}
