#pragma once
// How an unattended run ended, for the production line that scripted it: the exit status and
// the one summary line on standard output.
//
// 0 PASS and 1 FAIL only for a sweep that measured every step and was saved and judged; 2 for
// every run without a complete result (cancelled, ended early, no instrument, link failure,
// nothing saved). Points measured before an early end are still saved, but such a run never
// reads as PASS. The verdict is the test's one verdict (results/Verdict.h).

#include "results/Verdict.h"

#include <optional>
#include <string>

struct UnattendedOutcome {
    bool m_bSweepComplete = false; // every step of every segment measured
    // The saved test's verdict, once the sweep's points were analysed.
    std::optional<TestVerdict> m_verdict;
    std::string m_strResultsFile;   // the saved results file, empty when nothing was saved
    std::string m_strReportFile;    // the PDF written, the printer's name, or empty
    std::string m_strReportProblem; // why the report asked for was not written, or empty
    bool m_bInterrupted = false;    // ended early by a signal
    // The saved results file in the results database: "yes", or "queued" when the database
    // could not be written (the test waits to be recorded later); empty when not recording.
    std::string m_strRecorded;

    bool Complete() const {
        return m_bSweepComplete && m_verdict && !m_strResultsFile.empty() && !m_bInterrupted;
    }
    // The run's verdict: the test's where the run is complete, INCOMPLETE otherwise.
    Verdict RunVerdict() const { return Complete() ? m_verdict->verdict : Verdict::Incomplete; }
    // A report that was asked for and could not be written makes the run fail as a whole.
    int ExitStatus() const {
        if (!m_strReportProblem.empty()) {
            return 2;
        }
        switch (RunVerdict()) {
        case Verdict::Pass:
            return 0;
        case Verdict::Fail:
            return 1;
        case Verdict::Incomplete:
            return 2;
        }
        return 2;
    }
    // "Vorlane: results=<file or none> report=<file or none> verdict=<PASS|FAIL|INCOMPLETE>",
    // then " margin=<+4.8>" (dynamic range less required range, dB, ASCII) for a judged test
    // with a passing range, " cause=<key>" (the database's failure cause) for a FAIL,
    // " recorded=<yes|queued>" when the results file went to the results database, and
    // " (report not written: <why>)" when the report failed
    std::string SummaryLine() const {
        const Verdict verdict = RunVerdict();
        std::string judged;
        if (verdict != Verdict::Incomplete) {
            const std::string margin = MarginText(*m_verdict);
            if (!margin.empty()) {
                judged += " margin=" + margin;
            }
            if (verdict == Verdict::Fail) {
                judged += std::string(" cause=") + FailureCauseKey(m_verdict->reason);
            }
        }
        return "Vorlane: results=" +
               (m_strResultsFile.empty() ? std::string("none") : m_strResultsFile) +
               " report=" + (m_strReportFile.empty() ? std::string("none") : m_strReportFile) +
               " verdict=" + VerdictName(verdict) + judged +
               (m_strRecorded.empty() ? std::string() : " recorded=" + m_strRecorded) +
               (m_strReportProblem.empty() ? std::string()
                                           : " (report not written: " + m_strReportProblem + ")");
    }
};
