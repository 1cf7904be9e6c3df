#include "platform/SoundOutput.h"

#include "platform/Mci.h"

#include <QCoreApplication>

#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace platform {

qint64 NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---- The decoded sound ----

DecodedSound::DecodedSound(const QAudioFormat& format, qint64 firstByte)
    : format_(format), firstByte_(firstByte), end_(firstByte) {}

void DecodedSound::Append(const char* data, qint64 bytes) {
    while (bytes > 0) {
        if (blocks_.empty() || blocks_.back().size() == kBlockBytes) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlockBytes);  // filled in place, never moved
        }
        QByteArray& last = blocks_.back();
        const qint64 part = std::min(bytes, kBlockBytes - last.size());
        last.append(data, part);
        data += part;
        bytes -= part;
        end_ += part;
    }
}

qint64 DecodedSound::Read(qint64 at, char* data, qint64 most) const {
    qint64 done = 0;
    while (done < most && at + done < end_ && at + done >= firstByte_) {
        const qint64 offset = at + done - firstByte_;
        const QByteArray& block = blocks_[size_t(offset / kBlockBytes)];
        const qint64 inBlock = offset % kBlockBytes;
        const qint64 part = std::min(most - done, block.size() - inBlock);
        std::copy_n(block.constData() + inBlock, part, data + done);
        done += part;
    }
    return done;
}

void DecodedSound::DropBefore(qint64 byte) {
    while (blocks_.size() > 1 && firstByte_ + kBlockBytes <= byte) {
        blocks_.pop_front();
        firstByte_ += kBlockBytes;
    }
}

// ---- The link to the sound server ----

namespace {

// The client library's lock, held while this thread calls into it: its own
// thread runs the connection's events under the same lock.
class Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

void DropOperation(pa_operation*& operation) {
    if (!operation) return;
    pa_operation_cancel(operation);
    pa_operation_unref(operation);
    operation = nullptr;
}

// An operation that has run its course is let go of.
void ForgetWhenDone(pa_operation*& operation) {
    if (operation && pa_operation_get_state(operation) != PA_OPERATION_RUNNING) {
        pa_operation_unref(operation);
        operation = nullptr;
    }
}

}  // namespace

// One connection to the sound server at a time, on the client library's
// threaded main loop, and the stream of the play that goes on. Every call
// of the player's thread takes the loop's lock, which the loop's thread
// holds only while it handles an event: nothing here waits for the server.
class SoundServerLink {
public:
    SoundServerLink() {
        loop_ = pa_threaded_mainloop_new();
        if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
    }
    ~SoundServerLink() {
        if (!loop_) return;
        {
            const Locked hold(loop_);
            DropContext();
        }
        // The loop's thread only waits for its sockets: it ends at once.
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    bool Start(std::shared_ptr<const DecodedSound> sound, qint64 fromByte) {
        if (!loop_) return false;
        const Locked hold(loop_);
        EndPlay();
        if (!ReadyContext()) return false;
        sound_ = std::move(sound);
        from_ = at_ = fromByte;
        streamWanted_ = true;
        drained_ = failed_ = false;
        timing_ = {};
        heard_ = 0;
        beat_ = pa_context_rttime_new(context_, pa_rtclock_now() + kBeatUs, &Beat, this);
        Pump();
        return true;
    }

    void Stop() {
        if (!loop_) return;
        const Locked hold(loop_);
        EndPlay();
    }

    SoundOutput::Progress Poll() {
        SoundOutput::Progress progress;
        if (!loop_) return progress;
        const Locked hold(loop_);
        if (!sound_) return progress;
        Pump();
        CountServerSteps();
        progress.serverSteps = serverSteps_;
        progress.beats = beats_;
        progress.failed = failed_ || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                          (stream_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)));
        const qint64 handed = at_ - from_;
        heard_ = std::max(heard_, std::clamp<qint64>(HeardNow(), 0, handed));
        progress.playedBytes = heard_;
        progress.handedBytes = handed;
        if (drained_) {
            progress.ended = true;
            progress.playedBytes = handed;
        }
        return progress;
    }

private:
    // The connection, made anew where the last one failed or has not come
    // up for some seconds (a server that stalled as it was met).
    bool ReadyContext() {
        if (context_) {
            const pa_context_state_t state = pa_context_get_state(context_);
            const bool late = state != PA_CONTEXT_READY && NowMs() - contextSince_ > kConnectMs;
            if (!PA_CONTEXT_IS_GOOD(state) || late) DropContext();
        }
        if (context_) return true;
        const QByteArray name = QCoreApplication::applicationName().isEmpty()
                                    ? QByteArray("Lumora")
                                    : QCoreApplication::applicationName().toUtf8();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), name.constData());
        if (!context_) return false;
        contextSince_ = NowMs();
        // Never a server started for it (a user's client.conf may ask for
        // that where none answers): the library would wait here for it.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            DropContext();
            return false;
        }
        return true;
    }

    void DropContext() {
        EndPlay();
        for (pa_stream* stream : leaving_) LetGo(stream);
        leaving_.clear();
        if (!context_) return;
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    // The play's stream goes; one the server has not yet made goes as soon
    // as it has (until then it cannot be ended), and plays nothing meanwhile.
    void EndPlay() {
        if (beat_) {
            pa_threaded_mainloop_get_api(loop_)->time_free(beat_);
            beat_ = nullptr;
        }
        DropOperation(timingAsked_);
        DropOperation(drainAsked_);
        if (stream_) {
            if (pa_stream_get_state(stream_) == PA_STREAM_CREATING) {
                leaving_.push_back(stream_);
                pa_stream_set_state_callback(stream_, &LeaveOnceMade, this);
            } else {
                LetGo(stream_);
            }
            stream_ = nullptr;
        }
        sound_.reset();
        streamWanted_ = false;
    }

    // Ends the stream where the server has made it, and lets go of it (its
    // state followed no more).
    static void LetGo(pa_stream* stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        if (pa_stream_get_state(stream) == PA_STREAM_READY) pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

    // The play's stream, once the connection is up.
    void ConnectStream() {
        if (!streamWanted_ || stream_ || pa_context_get_state(context_) != PA_CONTEXT_READY) return;
        streamWanted_ = false;
        const QAudioFormat& format = sound_->Format();
        spec_ = {PA_SAMPLE_S16LE, uint32_t(format.sampleRate()), uint8_t(format.channelCount())};
        if (!pa_sample_spec_valid(&spec_) || !(stream_ = pa_stream_new(context_, "reading", &spec_, nullptr))) {
            failed_ = true;
            return;
        }
        // The same half second queued at every start.
        pa_buffer_attr buffer;
        buffer.maxlength = uint32_t(-1);
        buffer.tlength = uint32_t(pa_usec_to_bytes(kQueuedUs, &spec_));
        // Played once a fifth of it is there, at the start and after the
        // stream ran dry; a shorter end is played when its drain is asked.
        buffer.prebuf = buffer.tlength / 5;
        buffer.minreq = uint32_t(-1);
        buffer.fragsize = uint32_t(-1);
        if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
            failed_ = true;
    }

    // Hands the server what it asks for, asks it where it is, and, once
    // every byte is handed, to tell when it has played them.
    void Pump() {
        if (!context_ || !sound_) return;
        ConnectStream();
        if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
        Hand();
        ForgetWhenDone(timingAsked_);
        if (!timingAsked_) timingAsked_ = pa_stream_update_timing_info(stream_, &TimingCame, this);
        if (sound_->Finished() && at_ >= sound_->End() && !drainAsked_ && !drained_)
            drainAsked_ = pa_stream_drain(stream_, &Drained, this);
    }

    void Hand() {
        size_t wanted = pa_stream_writable_size(stream_);
        if (wanted == size_t(-1)) return;
        while (wanted > 0 && at_ < sound_->End()) {
            void* data = nullptr;
            size_t room = std::min<size_t>(wanted, size_t(sound_->End() - at_));
            if (pa_stream_begin_write(stream_, &data, &room) < 0 || !data) return;
            const qint64 count = sound_->Read(at_, static_cast<char*>(data), qint64(room));
            if (count <= 0 || pa_stream_write(stream_, data, size_t(count), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                pa_stream_cancel_write(stream_);
                return;
            }
            at_ += count;
            wanted -= size_t(count);
        }
    }

    // A step of the server's with the play: the connection's or the
    // stream's state moved on, or the server read further into the stream.
    void CountServerSteps() {
        const ServerState now{context_ ? pa_context_get_state(context_) : PA_CONTEXT_UNCONNECTED,
                              stream_ ? pa_stream_get_state(stream_) : PA_STREAM_UNCONNECTED, timing_.readBytes};
        if (now == seen_) return;
        seen_ = now;
        ++serverSteps_;
    }

    // What has been heard by now: the server's read place less its
    // device's latency at its last word, and the time since: the clock
    // moves it on for as long as the server takes to answer the next ask
    // (it is asked again at once), no more, whether or not the stream
    // played at that word. A server that stalls sends no word: the place
    // stands, and the word lit with it. (Run on by the clock up to the read
    // place while the stream did not play, a place went ahead of the sound
    // on a server held just as the stream began: it had read the stream's
    // first half second and played a few milliseconds of it.) Once the
    // stream has run dry, no further than what the server took.
    qint64 HeardNow() const {
        if (!timing_.known) return 0;
        const qint64 since = std::max<qint64>(NowMs() - timing_.atMs, 0);
        const qint64 heard = timing_.readBytes - timing_.latencyBytes + BytesFor(std::min(since, kPlayedReachMs));
        return timing_.playing ? heard : std::min(heard, timing_.readBytes);
    }
    qint64 BytesFor(qint64 ms) const { return qint64(pa_usec_to_bytes(pa_usec_t(ms) * 1000, &spec_)); }

    // The loop's thread, under its lock.
    static void TimingCame(pa_stream* stream, int success, void* self) {
        auto* link = static_cast<SoundServerLink*>(self);
        if (!success || stream != link->stream_) return;
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        if (!info || info->read_index_corrupt) return;
        const auto latency = qint64(pa_usec_to_bytes(info->sink_usec, &link->spec_));
        link->timing_ = {true, info->read_index, latency, info->playing != 0, NowMs()};
    }
    // A leaving stream the server has now made (or failed to) goes: no
    // later call of the player's need come for it.
    static void LeaveOnceMade(pa_stream* stream, void* self) {
        if (pa_stream_get_state(stream) == PA_STREAM_CREATING) return;
        std::vector<pa_stream*>& leaving = static_cast<SoundServerLink*>(self)->leaving_;
        const auto it = std::find(leaving.begin(), leaving.end(), stream);
        if (it == leaving.end()) return;
        leaving.erase(it);
        LetGo(stream);
    }
    static void Beat(pa_mainloop_api*, pa_time_event* event, const timeval*, void* self) {
        auto* link = static_cast<SoundServerLink*>(self);
        ++link->beats_;
        pa_context_rttime_restart(link->context_, event, pa_rtclock_now() + kBeatUs);
    }
    static void Drained(pa_stream* stream, int success, void* self) {
        auto* link = static_cast<SoundServerLink*>(self);
        if (success && stream == link->stream_) link->drained_ = true;
    }

    // Queued in the server at every start.
    static constexpr pa_usec_t kQueuedUs = 500000;
    // The output's thread counts a turn this often while a play goes on.
    static constexpr pa_usec_t kBeatUs = 10000;
    // A connection that has not come up in this time is made anew.
    static constexpr qint64 kConnectMs = 5000;

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    qint64 contextSince_ = 0;
    pa_stream* stream_ = nullptr;
    std::vector<pa_stream*> leaving_;  // ended before the server made them (both threads, under the lock)
    pa_sample_spec spec_{PA_SAMPLE_S16LE, 22050, 1};
    pa_operation* timingAsked_ = nullptr;
    pa_operation* drainAsked_ = nullptr;
    std::shared_ptr<const DecodedSound> sound_;  // of the play that goes on
    qint64 from_ = 0, at_ = 0;                   // the start's byte, and the next to hand
    bool streamWanted_ = false;
    // Written by the loop's thread, under its lock.
    struct Timing {
        bool known = false;
        qint64 readBytes = 0;  // since the start
        qint64 latencyBytes = 0;
        bool playing = false;
        qint64 atMs = 0;
    } timing_;
    bool drained_ = false, failed_ = false;
    qint64 heard_ = 0;  // the most told so far: it never goes back
    struct ServerState {
        pa_context_state_t context;
        pa_stream_state_t stream;
        qint64 readBytes;
        bool operator==(const ServerState&) const = default;
    } seen_{PA_CONTEXT_UNCONNECTED, PA_STREAM_UNCONNECTED, 0};
    quint64 serverSteps_ = 0;
    // A turn of the loop's thread every kBeatUs, while a play goes on.
    pa_time_event* beat_ = nullptr;
    quint64 beats_ = 0;
};

// ---- The output ----

SoundOutput::SoundOutput() : link_(std::make_unique<SoundServerLink>()) {}
SoundOutput::~SoundOutput() = default;

bool SoundOutput::Start(std::shared_ptr<const DecodedSound> sound, qint64 fromByte) {
    return link_->Start(std::move(sound), fromByte);
}

void SoundOutput::Stop() { link_->Stop(); }
SoundOutput::Progress SoundOutput::Poll() { return link_->Poll(); }

}  // namespace platform
