#include "fileformat/InputLimit.h"

#include "fileformat/StepMath.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdlib>

std::string InputLimit::Describe() const {
    if (!m_bSet) {
        return "none";
    }
    if (!m_bReadable) {
        return "MaxInput=" + m_strText + " (not a level in dBm)";
    }
    return LevelText(m_nLevel);
}

InputLimit InputLimitFromText(std::string_view text) {
    InputLimit limit;
    const std::string value(Trim(text));
    if (value.empty()) {
        return limit;
    }
    limit.m_bSet = true;
    limit.m_strText = value;
    // The whole text must be the number (and its unit): "5O" or "-1O.5" is a typo, not 5 or -1.
    char* end = nullptr;
    const double dBm = std::strtod(value.c_str(), &end);
    std::string_view rest = Trim(std::string_view(end));
    if (EqualsNoCase(rest, "dBm")) {
        rest = {};
    }
    // strtod also reads "nan", "inf" and hexadecimal numbers; only an ordinary finite level is
    // a limit, and one beyond what a level command can carry needs no more than that.
    const bool plain = value.find_first_of("xXnNiI") == std::string::npos;
    if (end == value.c_str() || !rest.empty() || !std::isfinite(dBm) || !plain ||
        std::fabs(dBm) > 1.0e6) {
        limit.m_bReadable = false;
        return limit;
    }
    limit.m_nLevel = RoundScaled(static_cast<float>(dBm), 2);
    return limit;
}

InputLimit ReadInputLimit(const Profile& settings) {
    InputLimit limit = InputLimitFromText(settings.GetProfileString("Sweep", "MaxInput", ""));
    // The station's site-wide limit is a ceiling: a user's own settings may lower it, never
    // raise or remove it (the device on the bench does not know whose settings ran the plan).
    const std::string& site = settings.GetSiteDefaultsFileName();
    if (!site.empty()) {
        const InputLimit ceiling =
            InputLimitFromText(Profile(site).GetProfileString("Sweep", "MaxInput", ""));
        if (ceiling.m_bSet && (!limit.m_bSet || !ceiling.m_bReadable ||
                               (limit.m_bReadable && ceiling.m_nLevel < limit.m_nLevel))) {
            limit = ceiling;
        }
    }
    return limit;
}

std::string LevelText(int level) {
    return Format("%.2f dBm", static_cast<double>(level) / 100.0);
}
