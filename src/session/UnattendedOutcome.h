#pragma once
// How an unattended run ended, for the production line that scripted it: the exit status and
// the one summary line on standard output.
//
// 0 PASS and 1 FAIL only for a sweep that measured every step (or ended at its verdict) and
// was saved and analysed; 2 for every run without a complete result (cancelled, ended early,
// no instrument, link failure, a plan above the station's input limit, nothing saved). Points
// measured before an early end are still saved, but such a run never reads as PASS.

#include <string>

struct UnattendedOutcome {
    // Every step of every segment measured, or the sweep ended at its verdict.
    bool m_bSweepComplete = false;
    // Steps measured (points saved) of the steps the definition plans; 0 planned when no
    // sweep ran.
    int m_nStepsMeasured = 0;
    int m_nStepsPlanned = 0;
    bool m_bAnalysed = false;
    bool m_bPass = false;           // the analysis' verdict
    std::string m_strResultsFile;   // the saved results file, empty when nothing was saved
    std::string m_strReportFile;    // the PDF written, the printer's name, or empty
    std::string m_strReportProblem; // why the report asked for was not written, or empty
    bool m_bInterrupted = false;    // ended early by a signal
    // The saved results file in the results database: "yes", or "queued" when the database
    // could not be written (the test waits to be recorded later); empty when not recording.
    std::string m_strRecorded;

    bool Complete() const {
        return m_bSweepComplete && m_bAnalysed && !m_strResultsFile.empty() && !m_bInterrupted;
    }
    // A report that was asked for and could not be written makes the run fail as a whole.
    int ExitStatus() const {
        return Complete() && m_strReportProblem.empty() ? (m_bPass ? 0 : 1) : 2;
    }
    std::string Verdict() const { return Complete() ? (m_bPass ? "PASS" : "FAIL") : "INCOMPLETE"; }
    // "Vorlane: results=<file or none> report=<file or none> verdict=<PASS|FAIL|INCOMPLETE>",
    // then " steps=<measured>/<planned>" when a sweep ran (the line's test time: a sweep that
    // ended at its verdict measured fewer than it planned), " recorded=<yes|queued>" when the
    // results file went to the results database, and " (report not written: <why>)" when the
    // report failed
    std::string SummaryLine() const {
        return "Vorlane: results=" +
               (m_strResultsFile.empty() ? std::string("none") : m_strResultsFile) +
               " report=" + (m_strReportFile.empty() ? std::string("none") : m_strReportFile) +
               " verdict=" + Verdict() +
               (m_nStepsPlanned > 0 ? " steps=" + std::to_string(m_nStepsMeasured) + "/" +
                                          std::to_string(m_nStepsPlanned)
                                    : std::string()) +
               (m_strRecorded.empty() ? std::string() : " recorded=" + m_strRecorded) +
               (m_strReportProblem.empty() ? std::string()
                                           : " (report not written: " + m_strReportProblem + ")");
    }
};
