#pragma once

#include <QString>

#include <memory>
#include <optional>

// Live channels as big provider lists name them, for the organizer: leading tags in four forms
// ("MX: ", "[MX] ", "(ES) ", "LAT - "), quality suffixes, "[Backup]" and "(Reserva)" copies,
// "+1"/"-2" shifts, region words, 24/7 loops, pay-per-view events, radio, Arabic and Cyrillic
// names, two to four copies of a channel across groups and countries, guide ids with country
// suffixes, and a few hundred distinct group titles. The same seed gives the same channels.
struct OrganizerLiveChannel {
    QString name;
    QString group;
    std::optional<QString> tvgId;
    std::optional<QString> country;  // as declared, codes or names
    std::optional<QString> language; // as declared, codes or names
};

class OrganizerLiveGenerator {
public:
    explicit OrganizerLiveGenerator(unsigned seed);
    ~OrganizerLiveGenerator();

    OrganizerLiveChannel next();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
