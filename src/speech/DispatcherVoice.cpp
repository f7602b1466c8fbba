#include "speech/DispatcherVoice.h"

#include <libspeechd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>

namespace speech {

namespace {

// The service's notifications carry no user data, and a process has one
// connection: the message last said and the newest one the service has
// finished with (ended or cancelled) are kept here. Message numbers grow,
// so the newest finished one is the largest; a message is being spoken
// while it is newer than that.
std::atomic<std::size_t> gSaid{0};
std::atomic<std::size_t> gFinished{0};

void Finished(std::size_t message) {
    std::size_t seen = gFinished.load();
    while (message > seen && !gFinished.compare_exchange_weak(seen, message)) {
    }
}

void Notify(std::size_t message, std::size_t /*client*/, SPDNotificationType state) {
    if (state == SPD_EVENT_END || state == SPD_EVENT_CANCEL) Finished(message);
}

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The longest an utterance may take: two seconds, and a quarter of a second
// for every character, as slow as any voice a player would choose.
std::int64_t LongestSpeechMs(const std::string& utf8) {
    std::int64_t characters = 0;
    for (char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 2000 + 250 * characters;
}

SPDConnection* Connection(void* connection) {
    return static_cast<SPDConnection*>(connection);
}

}  // namespace

DispatcherVoice::~DispatcherVoice() {
    Close();
}

bool DispatcherVoice::Open(std::string* why) {
    if (connection_ != nullptr) return true;
    char* error = nullptr;
    SPDConnection* connection =
        spd_open2("advplay", "self-voicing", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (connection == nullptr) {
        *why = error != nullptr ? error : "no connection";
        // The library's reasons run over several lines; the log takes one.
        std::replace(why->begin(), why->end(), '\n', ' ');
        while (!why->empty() && why->back() == ' ') why->pop_back();
        std::free(error);
        return false;
    }
    connection->callback_end = Notify;
    connection->callback_cancel = Notify;
    spd_set_notification_on(connection, SPD_END);
    spd_set_notification_on(connection, SPD_CANCEL);
    connection_ = connection;
    return true;
}

void DispatcherVoice::Close() {
    if (connection_ == nullptr) return;
    spd_cancel(Connection(connection_));
    spd_close(Connection(connection_));
    connection_ = nullptr;
    gFinished.store(gSaid.load());
}

bool DispatcherVoice::Say(const std::string& utf8, const std::string& language) {
    if (connection_ == nullptr) return false;
    SPDConnection* connection = Connection(connection_);
    spd_cancel(connection);
    if (!language.empty() && language != language_) {
        spd_set_language(connection, language.c_str());
        language_ = language;
    }
    const int message = spd_say(connection, SPD_TEXT, utf8.c_str());
    if (message <= 0) return false;
    deadlineMs_.store(NowMs() + LongestSpeechMs(utf8));
    gSaid.store(static_cast<std::size_t>(message));
    return true;
}

void DispatcherVoice::Cancel() {
    if (connection_ != nullptr) spd_cancel(Connection(connection_));
}

bool DispatcherVoice::Speaking() const {
    return connection_ != nullptr && gSaid.load() > gFinished.load() &&
           NowMs() < deadlineMs_.load();
}

}  // namespace speech
