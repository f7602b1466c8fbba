// The script's sound commands: music ("@bgm_play", "@bgm_stop") and the
// sixteen effect channels ("@se_load", "@se_play", "@se_loop", "@se_stop",
// "@se_volume", "@se_fade_out"). Each reads its own argument token; bad
// channel numbers get the argument message and the command is skipped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/SoundChannels.h"
#include "audio/SoundCommands.h"
#include "game/Adv.h"
#include "platform/Clock.h"
#include "script/ScriptArgs.h"

namespace {

constexpr const char* kEffectFolder = "SOUND\\SE\\";
constexpr const char* kMusicFolder = "SOUND\\BGM\\";

// "@bgm_stop" values that fade: 1, 2, 3 are the stream's fade types 0, 1, 2.
constexpr int kFirstFadeStop = 1;
constexpr int kLastFadeStop = 3;

bool IsEffectChannel(int channel) {
    return channel >= 0 && channel < kEffectChannels;
}

CStaticSound& EffectChannel(int channel) {
    return gEffects[static_cast<std::size_t>(channel)];
}

// "channel,value": without a comma both values come from the whole token.
void SplitChannelValue(const std::string& argument, std::string* channel, std::string* value) {
    if (!script::SplitFirstComma(argument, channel, value)) *value = argument;
}

// The load time of a log line. Under --frame-ms the clock only moves between
// frames, so it is 0 there and the logs of a deterministic run repeat.
std::string LoadedLine(const char* what, const std::string& path, std::uint32_t startMs) {
    const std::uint32_t ms = platform::TimeGetTime() - startMs;
    return std::string(what) + " loaded.. [" + path + "](DISK " + std::to_string(ms) + "ms)";
}

}  // namespace

// "@se_load" channel,name: the file "SOUND\SE\" + name on the channel. The
// loaded and failed lines name that game path; a failure adds the reason.
void audio::CmdSeLoad(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    std::string channelText, name;
    SplitChannelValue(argument, &channelText, &name);
    const int channel = script::ParseInt(channelText);
    if (!IsEffectChannel(channel)) {
        adv.LogScriptError(script::ArgumentError(adv.Reader.GetName(), adv.Reader.LineNumber(),
                                                 command, argument));
        return;
    }
    const std::string path = kEffectFolder + name;
    const std::uint32_t start = platform::TimeGetTime();
    CStaticSound& sound = EffectChannel(channel);
    if (sound.IsPlaying()) sound.Stop();
    if (sound.Load(path))
        adv.LogScriptInfo(LoadedLine("SE", path, start));
    else
        adv.LogScriptError("@se_load failed. " + path + " (" + sound.LoadFailure() + ")");
}

// "@se_play" / "@se_loop" channel: restart the channel's sound once or
// looping. The lines name the channel as the script wrote it, since the
// channel (not a file) is what the command addresses.
void audio::CmdSePlay(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    const int channel = script::ParseInt(argument);
    if (!IsEffectChannel(channel)) {
        adv.LogScriptError(script::ArgumentError(adv.Reader.GetName(), adv.Reader.LineNumber(),
                                                 command, argument));
        return;
    }
    const bool loop = command == "@se_loop";
    CStaticSound& sound = EffectChannel(channel);
    if (sound.IsPlaying()) sound.Stop();
    if (sound.Play(loop))
        adv.LogScriptInfo(std::string(command) + " " + argument);
    else
        adv.LogScriptError(std::string(command) + " failed. " + argument);
}

// "@se_stop" channel.
void audio::CmdSeStop(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    const int channel = script::ParseInt(argument);
    if (!IsEffectChannel(channel)) {
        adv.LogScriptError(script::ArgumentError(adv.Reader.GetName(), adv.Reader.LineNumber(),
                                                 command, argument));
        return;
    }
    EffectChannel(channel).Stop();
    adv.LogScriptInfo("@se_stop " + argument);
}

// "@se_volume" channel,percent.
void audio::CmdSeVolume(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    std::string channelText, value;
    SplitChannelValue(argument, &channelText, &value);
    const int channel = script::ParseInt(channelText);
    if (!IsEffectChannel(channel)) {
        adv.LogScriptError(script::ArgumentError(adv.Reader.GetName(), adv.Reader.LineNumber(),
                                                 command, argument));
        return;
    }
    EffectChannel(channel).SetVolumePercent(script::ParseInt(value));
}

// "@se_fade_out" channel,type: while skipping the sound stops at once.
void audio::CmdSeFadeOut(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    std::string channelText, value;
    SplitChannelValue(argument, &channelText, &value);
    const int channel = script::ParseInt(channelText);
    if (!IsEffectChannel(channel)) {
        adv.LogScriptError(script::ArgumentError(adv.Reader.GetName(), adv.Reader.LineNumber(),
                                                 command, argument));
        return;
    }
    if (adv.Skipping())
        EffectChannel(channel).Stop();
    else
        EffectChannel(channel).FadeOut(script::ParseInt(value));
}

// "@bgm_play" name: the music "SOUND\BGM\" + name, looping. A file that
// cannot be played leaves the music stopped, says why, and the script goes
// on.
void audio::CmdBgmPlay(CADV& adv, std::string_view /*command*/) {
    const std::string name = adv.Reader.ReadToken();
    const std::string path = kMusicFolder + name;
    const std::uint32_t start = platform::TimeGetTime();
    std::string why;
    adv.MusicPlaying = audio::PlayMusic(name, true, &why);
    if (adv.MusicPlaying)
        adv.LogScriptInfo(LoadedLine("BGM", path, start));
    else
        adv.LogScriptError("@bgm_play failed. " + path + " (" + why + ")");
}

// "@bgm_stop" n: 0 stops at once, 1..3 fade out; while skipping every value
// counts as 0. Other values leave the music alone, and so leave the music
// flag as it is: the scene record must not say "silent" while it plays.
void audio::CmdBgmStop(CADV& adv, std::string_view /*command*/) {
    int n = script::ParseInt(adv.Reader.ReadToken());
    if (adv.Skipping()) n = 0;
    if (n == 0) {
        audio::StopMusic();
    } else if (n >= kFirstFadeStop && n <= kLastFadeStop) {
        audio::FadeMusicOut(n - kFirstFadeStop);
    } else {
        return;
    }
    adv.MusicPlaying = false;
}
