#pragma once
// The one list of a test record's fields: each field's column in the tests table, its SQL
// type, the schema version that brought it, and how its value goes in and comes back. The
// table's creation and upgrades, the INSERT and UPDATE, the loader and the queue's text form
// are all made from it, so a field added here is stored, loaded and queued everywhere (and one
// left out of the struct's handling cannot be stored anywhere).

#include "store/SqlSession.h"
#include "store/TestRecord.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct RecordField {
    const char* column;  // the tests table's column, and the queue's key
    const char* sqlType; // as CREATE TABLE and ALTER TABLE write it
    int since;           // the schema version that added the column
    bool queued;         // part of the queue's text form (not the columns made when recording)
    // The value to store (std::monostate for NULL).
    std::function<SqlValue(const TestRecord& record)> get;
    // The value read back as text (absent for NULL; the queue gives "" for NULL).
    std::function<void(TestRecord& record, const std::optional<std::string>& cell)> set;
};

// Every column of the tests table but its id, in the table's order.
const std::vector<RecordField>& RecordFields();

// "station, file_path, …": every column of RecordFields.
std::string RecordColumnList();

// A value as text: the queue's form and PostgreSQL's parameter form ("" for NULL; numbers as
// the shortest text that reads back the same, in the "C" locale).
std::string SqlValueText(const SqlValue& value);
