// The multimedia control: the recording is decoded (Qt Multimedia's
// QAudioDecoder) from where a play starts and played through a sound output
// of the player's own (platform/SoundOutput.h: the sound server's client
// library, a connection of its own); the position is where the play started
// plus what the sound server has played. That position moves only while
// the sound is really played: an output that starts a stream late (a
// PulseAudio output that was idle, or a server that has just started) or
// stalls keeps it standing, so the word lit is the word heard.
//
// Threads. The decoding and the output live on a thread of the players'
// own. The output never waits on the sound server (its calls return at
// once, whether the server answers, stalls or has gone; a connection that
// failed is made anew at the next start), so neither does that thread,
// but for one step: the media framework's first use, which with Qt's
// GStreamer backend asks the server for its devices. The window's thread
// only posts commands and reads the player's last report, both under a
// lock, so a server that stops answering cannot hang the window: the
// player reports that it plays nothing (its position stands), and a play
// after a thread held so long in that first step gets a new thread.
//
// Decoding. The play's start is found among the MP3 frames (a decoder
// started on a frame gives from there the very samples a decoding of the
// whole file gives, after a frame or so; some frames before the start are
// decoded first), so a start deep in a chapter waits for no decoding of
// what lies before it. The decoded sound is kept from the play's start to
// the end of the recording: a resume or a click further on plays at once
// from it; a start before it decodes anew from there. Kept at most: the
// decoded sound of one recording from the play's start, 16-bit samples at
// its own rate and channels (2.6 MB a minute for the bundled 22 kHz mono
// readings, 10 MB a minute at 44.1 kHz stereo); the blocks before a later
// start are let go.
//
// Qt offers two decoders on Linux. FFmpeg's is chosen where its plugin is
// installed, unless QT_MEDIA_BACKEND names one (the programs this one
// starts get the environment without that choice): it gives a start's
// first sound sooner than GStreamer's, and its first use does not ask the
// sound server for its devices.
//
// A player that plays nothing is told by Failed(): no sound device to play
// to, a recording the decoder gives up on before any sound, an output that
// fails, or a play whose position stands still for some seconds with no
// step of the player's or the server's meanwhile (a decoding or an output
// that does not get going, a server that stopped). A busy machine makes
// those steps late, not fewer, and holds back the player's own threads as
// well: those seconds are counted only while the window's thread, the
// player's thread and the output's thread each get to run, so its play is
// heard late.
#include "platform/Mci.h"
#include "platform/ProgramHooks.h"
#include "platform/SoundOutput.h"
#include "platform/System.h"
#include "platform/ThreadTurns.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace platform {

namespace {

// Whether the media framework's start asks the sound server for its devices
// (GStreamer's does; FFmpeg's does not), and may so wait on it.
bool& FrameworkMeetsServer() {
    static bool meets = true;
    return meets;
}

// Before the first use of Qt Multimedia in the process, which fixes the backend.
void ChooseMediaBackend() {
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            for (const QString& folder : QCoreApplication::libraryPaths())
                if (!QDir(folder + "/multimedia").entryList({"*ffmpegmediaplugin*"}, QDir::Files).isEmpty()) {
                    SetOwnEnvironmentVariable("QT_MEDIA_BACKEND", "ffmpeg");
                    break;
                }
        FrameworkMeetsServer() = qgetenv("QT_MEDIA_BACKEND") != "ffmpeg";
        return true;
    }();
    (void)chosen;
}

// FFmpeg's own log, which its library writes to the standard error (at its
// default level, warnings such as "Estimating duration from bitrate" for
// every recording), is turned off: the program's standard error carries
// only its own lines. Its library is the one the media framework loaded
// (none with GStreamer's), reached by the name it was loaded from.
void QuietFfmpegLog() {
    static std::once_flag quieted;
    std::call_once(quieted, [] {
        QByteArray library;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* found) {
                const QByteArray name(info->dlpi_name);
                if (!name.contains("/libavutil.so")) return 0;
                *static_cast<QByteArray*>(found) = name;
                return 1;
            },
            &library);
        if (library.isEmpty()) return;
        void* loaded = dlopen(library.constData(), RTLD_LAZY | RTLD_NOLOAD);
        if (!loaded) return;
        constexpr int kQuiet = -8;  // AV_LOG_QUIET
        if (auto* setLevel = reinterpret_cast<void (*)(int)>(dlsym(loaded, "av_log_set_level"))) setLevel(kQuiet);
        dlclose(loaded);
    });
}

// A decoder, made without the media framework's chatter: the first makes
// the framework, whose FFmpeg plugin lists its codecs on the default
// logging category's debug output (the program itself writes none there),
// and loads FFmpeg, whose own log is turned off before any recording is
// opened.
std::unique_ptr<QAudioDecoder> MakeQuietDecoder() {
    QLoggingCategory* category = QLoggingCategory::defaultCategory();
    const bool debug = category && category->isDebugEnabled();
    if (debug) category->setEnabled(QtDebugMsg, false);
    auto decoder = std::make_unique<QAudioDecoder>();
    if (debug) category->setEnabled(QtDebugMsg, true);
    QuietFfmpegLog();
    return decoder;
}

// One decoded sample as 16 bits, from whatever sample format the decoder gave.
qint16 SampleAsInt16(const char* sample, QAudioFormat::SampleFormat format) {
    switch (format) {
        case QAudioFormat::UInt8:
            return qint16((int(*reinterpret_cast<const quint8*>(sample)) - 128) << 8);
        case QAudioFormat::Int16:
            return *reinterpret_cast<const qint16*>(sample);
        case QAudioFormat::Int32:
            return qint16(*reinterpret_cast<const qint32*>(sample) >> 16);
        case QAudioFormat::Float: {
            const float value = std::clamp(*reinterpret_cast<const float*>(sample), -1.0f, 1.0f);
            return qint16(std::lround(value * 32767.0f));
        }
        default:
            return 0;
    }
}

// ---- Between the window's thread and the player's thread ----

struct PlayerCommand {
    enum class Kind { Open, Play, Hold, Close, Quit };
    Kind kind = Kind::Hold;
    quint64 generation = 0;  // of the play a Play starts
    qint64 fromMs = 0;
    std::shared_ptr<const Mp3Layout> layout;  // of the file an Open opens
};

enum class Failure { None, NoDevice, NoSound, Output };

// What the player's thread last made of a play.
struct Report {
    quint64 generation = 0;  // of the play it tells of
    bool started = false;    // the output plays it (or it ended at once)
    qint64 positionMs = 0;
    bool ended = false;
    Failure failure = Failure::None;
    // Steps the play has made towards its start (the decoder made, sound
    // decoded, the output started): a busy machine's slow start moves on.
    quint64 steps = 0;
    // The beats of the output's own thread (SoundOutput::Progress).
    quint64 outputBeats = 0;
    // The play waits for the decoding: it has not reached the start, or the
    // output has been handed all it has decoded so far.
    bool waitsForDecoding = false;
};

class Worker;

// One player's side of the exchange: its commands, waiting for the player's
// thread, and that thread's last report. Shared by the two threads.
class Link {
public:
    void Push(PlayerCommand command) {
        const std::lock_guard<std::mutex> hold(mutex_);
        commands_.push_back(std::move(command));
    }
    std::optional<PlayerCommand> Take() {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (commands_.empty()) return std::nullopt;
        PlayerCommand command = std::move(commands_.front());
        commands_.pop_front();
        return command;
    }
    void Publish(const Report& report) {
        const std::lock_guard<std::mutex> hold(mutex_);
        report_ = report;
    }
    Report Latest() const {
        const std::lock_guard<std::mutex> hold(mutex_);
        return report_;
    }
    // The threads the decoding and the output started, as they come into
    // being (those that ended are let go then): what a play waits on.
    void DecodingThreads(std::vector<pid_t> born) {
        const std::lock_guard<std::mutex> hold(mutex_);
        decodingThreads_ = std::move(born);
    }
    void OutputThreads(const std::vector<pid_t>& born) {
        const std::lock_guard<std::mutex> hold(mutex_);
        const std::vector<pid_t> running = ThreadIds();
        std::erase_if(outputThreads_,
                      [&](pid_t tid) { return std::find(running.begin(), running.end(), tid) == running.end(); });
        outputThreads_.insert(outputThreads_.end(), born.begin(), born.end());
    }
    // The output's threads, as last named.
    std::vector<pid_t> OutputThreadIds() const {
        const std::lock_guard<std::mutex> hold(mutex_);
        return outputThreads_;
    }
    // Those that a play in the state `report` tells waits on, besides the
    // player's own thread (`player`), whose reports it waits for.
    std::vector<pid_t> WaitedOn(const Report& report, pid_t player) const {
        const std::lock_guard<std::mutex> hold(mutex_);
        std::vector<pid_t> threads;
        if (player) threads.push_back(player);
        if (report.waitsForDecoding) threads.insert(threads.end(), decodingThreads_.begin(), decodingThreads_.end());
        if (report.started) threads.insert(threads.end(), outputThreads_.begin(), outputThreads_.end());
        return threads;
    }
    // The window's thread has given the player another thread: this link's
    // commands are not run any more.
    std::atomic<bool> abandoned{false};
    // Counts the player's turns on its thread (every few milliseconds while
    // a play waits or plays): none come while the thread is held in a long
    // step, this player's or another's, or a busy machine gives it no CPU.
    std::atomic<quint64> beats{0};
    // The player's thread's own: the worker that runs the commands, and
    // whether it has run the last.
    Worker* worker = nullptr;
    bool finished = false;

private:
    mutable std::mutex mutex_;
    std::deque<PlayerCommand> commands_;
    Report report_;
    std::vector<pid_t> decodingThreads_, outputThreads_;
};

// A thread of the players' own, where their decoders and outputs live.
class PlayerThread : public QThread {
public:
    explicit PlayerThread(quint64 number) : number(number), waker_(*this) {
        setObjectName("lumora-player");
        waker_.moveToThread(this);
        start();
    }
    // Runs the commands `link` has waiting, on this thread. The link goes
    // over under this thread's lock, and the event that wakes the thread
    // carries nothing: what one thread hands the other passes a lock of
    // the program's own.
    void Post(const std::shared_ptr<Link>& link) {
        auto* wake = new QEvent(kWake);
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            due_.push_back(link);
        }
        QCoreApplication::postEvent(&waker_, wake);
    }
    // How long the thread has been in a call that may wait on the sound
    // server (0 when it is in none).
    qint64 ServerCallMs() const {
        const qint64 since = serverCallSince_.load();
        return since < 0 ? 0 : NowMs() - since;
    }
    // The thread has let go of all its players' outputs and ends: it may be
    // deleted (read under its lock, which its last step took).
    bool Ended() {
        const std::lock_guard<std::mutex> hold(mutex_);
        return ended_;
    }
    const quint64 number;  // never given to another thread of the process
    // The thread's id in the system, once it runs (0 before).
    pid_t Tid() const { return tid_.load(); }
    // Marks such a call while it lasts.
    class ServerCall {
    public:
        explicit ServerCall(PlayerThread& thread) : thread_(thread) { thread_.serverCallSince_ = NowMs(); }
        ~ServerCall() { thread_.serverCallSince_ = -1; }

    private:
        PlayerThread& thread_;
    };

protected:
    void run() override;

private:
    static constexpr QEvent::Type kWake = QEvent::User;
    class Waker : public QObject {
    public:
        explicit Waker(PlayerThread& thread) : thread_(thread) {}
        bool event(QEvent* event) override {
            std::vector<std::shared_ptr<Link>> due;
            {
                const std::lock_guard<std::mutex> hold(thread_.mutex_);
                if (event->type() != kWake) return QObject::event(event);
                due.swap(thread_.due_);
            }
            for (const std::shared_ptr<Link>& link : due) thread_.RunCommands(link);
            return true;
        }

    private:
        PlayerThread& thread_;
    };
    void RunCommands(const std::shared_ptr<Link>& link);
    Waker waker_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Link>> due_;  // links with commands waiting
    std::atomic<qint64> serverCallSince_{-1};
    std::atomic<pid_t> tid_{0};
    std::vector<std::unique_ptr<Worker>> workers_;  // this thread's own
    bool ended_ = false;
};

// ---- The player's thread: decoding and output ----

// How much is decoded past a play's start before the output starts, so that
// it does not run dry at once; the decoding goes on many times faster.
constexpr qint64 kDecodedAheadMs = 1000;
// Frames decoded before the one a play starts in: a frame's sound depends on
// a few before it (its bits may lie in them, and its first samples overlap).
constexpr qsizetype kLeadFrames = 8;
// A start this far past what is decoded yet waits for the decoding there.
constexpr qint64 kDecodingReachMs = 3000;

// The first decoder made (see below).
std::once_flag decoderMade;
void EndThreadsBeforeTheirTeardown(std::once_flag& made);

class Worker {
public:
    Worker(std::shared_ptr<Link> link, PlayerThread& home) : link_(std::move(link)), home_(home) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Wake(); });
    }
    ~Worker() {
        timer_.stop();
        StopDecoding();
        output_.reset();
    }
    // Every event of the player comes here: a command posted, the timer, the
    // decoding. It runs the link's commands in order, then moves the play on.
    // Should a call come while one runs (a signal the decoder may send from
    // within a call made to it), it leaves its work to the one it came in.
    void Wake() {
        ++link_->beats;
        if (busy_) {
            again_ = true;
            return;
        }
        busy_ = true;
        do {
            again_ = false;
            RunCommands();
            if (!quitting_) Advance();
        } while (again_ && !quitting_);
        busy_ = false;
    }
    bool Done() const { return quitting_ && !busy_; }
    // The worker goes: its link's calls still to come find no worker and make none.
    void LetGoOfLink() {
        link_->worker = nullptr;
        link_->finished = true;
    }

private:
    void RunCommands() {
        while (!quitting_) {
            if (link_->abandoned) {
                quitting_ = true;
                break;
            }
            const std::optional<PlayerCommand> command = link_->Take();
            if (!command) break;
            Run(*command);
        }
    }

    void Run(const PlayerCommand& c) {
        switch (c.kind) {
            case PlayerCommand::Kind::Open:
                CloseFile();
                layout_ = c.layout;
                break;
            case PlayerCommand::Kind::Play:
                StartPlay(c.generation, c.fromMs);
                break;
            case PlayerCommand::Kind::Hold:
                Hold();
                break;
            case PlayerCommand::Kind::Close:
                CloseFile();
                break;
            case PlayerCommand::Kind::Quit:
                CloseFile();
                quitting_ = true;
                break;
        }
    }

    enum class State { Idle, Waiting, Playing };  // Waiting: for the decoding to reach the start

    void StartPlay(quint64 generation, qint64 fromMs) {
        Hold();
        if (!layout_ || layout_->DurationMs() == 0) return;
        generation_ = generation;
        fromMs_ = std::clamp<qint64>(fromMs, 0, layout_->DurationMs());
        fromSample_ = fromMs_ * layout_->sampleRate / 1000;
        if (!Covers(fromSample_)) StartDecoding(fromSample_);
        if (sound_) sound_->DropBefore(ByteOf(fromSample_));
        state_ = State::Waiting;
        steps_ = 0;
        PublishWaiting();
        timer_.start();
    }

    void Hold() {
        timer_.stop();
        state_ = State::Idle;
        if (output_) output_->Stop();
    }

    void CloseFile() {
        Hold();
        StopDecoding();
        layout_.reset();
    }

    // ---- Decoding ----

    int BytesPerFrame() const { return sound_ ? std::max(sound_->Format().bytesPerFrame(), 1) : 1; }
    qint64 ByteOf(qint64 sample) const { return sample * BytesPerFrame(); }
    qint64 MsOfByte(qint64 byte) const {
        const int rate = sound_ ? sound_->Format().sampleRate() : layout_->sampleRate;
        return byte / BytesPerFrame() * 1000 / std::max(rate, 1);
    }

    // The first sample the decoding there is still holds: where it began,
    // or past that where a later start let go of the blocks before it.
    qint64 FirstHeldSample() const { return sound_ ? sound_->FirstByte() / BytesPerFrame() : firstSample_; }

    // The decoding there is gives the sound at `sample` (now, or soon).
    bool Covers(qint64 sample) const {
        if (!decoder_ || noSound_ || sample < FirstHeldSample()) return false;
        if (decodingEnded_) return true;  // a start past its end ends at once
        const qint64 decodedTo = sound_ ? sound_->End() / BytesPerFrame() : firstSample_;
        return sample <= decodedTo + kDecodingReachMs * layout_->sampleRate / 1000;
    }

    void StartDecoding(qint64 sample) {
        StopDecoding();
        // Counted among the frames of sound: an encoder's information frame
        // before them is never given to the decoder, so that the samples
        // it gives line up with Length() and the positions of every start.
        const qsizetype first = layout_->FirstSoundFrame();
        const qsizetype soundFrames = qsizetype(layout_->frames.size()) - first;
        const qsizetype frame =
            std::clamp<qsizetype>(sample / layout_->samplesPerFrame - kLeadFrames, 0, soundFrames - 1);
        firstSample_ = qint64(frame) * layout_->samplesPerFrame;
        // The file's bytes from that frame on, read in place.
        const QByteArray& bytes = layout_->bytes;
        const qsizetype at = layout_->frames[size_t(first + frame)];
        input_ = std::make_unique<QBuffer>();
        input_->setData(QByteArray::fromRawData(bytes.constData() + at, bytes.size() - at));
        input_->open(QIODevice::ReadOnly);
        // The decoder's start opens the recording, and the first decoder
        // starts the media framework: FFmpeg's loads its libraries (some
        // 160), which takes a busy machine seconds; GStreamer's asks the
        // sound server for its devices.
        // The threads that come into being meanwhile are the decoding's
        // (the media framework's demuxer, decoder ...), which a play waiting
        // for its sound waits on.
        link_->DecodingThreads(ThreadsBornDuring([&] {
            {
                std::optional<PlayerThread::ServerCall> call;
                if (FrameworkMeetsServer()) call.emplace(home_);
                decoder_ = MakeQuietDecoder();
            }
            EndThreadsBeforeTheirTeardown(decoderMade);
            QAudioDecoder* decoder = decoder_.get();
            QObject::connect(decoder, &QAudioDecoder::bufferReady, decoder, [this] { TakeDecoded(); });
            QObject::connect(decoder, &QAudioDecoder::finished, decoder, [this] { DecodingEnded(); });
            // A recording the decoder gives up on ends where it gave up: what was decoded plays.
            QObject::connect(decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), decoder,
                             [this](QAudioDecoder::Error) { DecodingEnded(); });
            decoder->setSourceDevice(input_.get());
            decoder->start();
        }));
        Step();
    }

    void StopDecoding() {
        decoder_.reset();
        input_.reset();
        sound_.reset();
        decodingEnded_ = noSound_ = false;
    }

    void TakeDecoded() {
        if (!decoder_) return;
        const QAudioBuffer buffer = decoder_->read();
        if (!buffer.isValid()) return;
        const QAudioFormat format = buffer.format();
        if (!sound_) {
            QAudioFormat sixteenBit;
            sixteenBit.setSampleRate(format.sampleRate());
            sixteenBit.setChannelCount(format.channelCount());
            sixteenBit.setSampleFormat(QAudioFormat::Int16);
            sound_ = std::make_shared<DecodedSound>(sixteenBit, firstSample_ * sixteenBit.bytesPerFrame());
        } else if (format.sampleRate() != sound_->Format().sampleRate() ||
                   format.channelCount() != sound_->Format().channelCount()) {
            return;  // not the sound the recording began with
        }
        const int bytesPerSample = std::max(format.bytesPerSample(), 1);
        const qsizetype samples = buffer.byteCount() / bytesPerSample;
        converted_.resize(size_t(samples));
        const char* in = buffer.constData<char>();
        for (qsizetype k = 0; k < samples; ++k)
            converted_[size_t(k)] = SampleAsInt16(in + k * bytesPerSample, format.sampleFormat());
        sound_->Append(reinterpret_cast<const char*>(converted_.data()), samples * 2);
        if (state_ == State::Waiting) Step();
        Wake();
    }

    void DecodingEnded() {
        if (!decoder_ || decodingEnded_) return;
        decodingEnded_ = true;
        if (sound_)
            sound_->Finish();
        else
            noSound_ = true;  // not a sound in it
        Wake();
    }

    // ---- The play ----

    // Starts the output once enough is decoded, and reports how it plays.
    void Advance() {
        if (!layout_) return;
        if (state_ == State::Waiting) StartWhenDecoded();
        if (state_ == State::Playing) Follow();
    }

    void StartWhenDecoded() {
        if (noSound_) return Stop(Failure::NoSound);
        if (!sound_) return;
        const qint64 from = ByteOf(fromSample_);
        if (sound_->Finished() && from >= sound_->End()) {  // a start past the end of the sound ends at once
            Publish({generation_, true, MsOfByte(sound_->End()), true, Failure::None, steps_});
            state_ = State::Idle;
            timer_.stop();
            return;
        }
        if (!sound_->Finished() && sound_->End() < from + ByteOf(kDecodedAheadMs * layout_->sampleRate / 1000))
            return;
        // The output's connection runs on a thread of the client library's,
        // made anew with a new connection.
        bool started = false;
        link_->OutputThreads(ThreadsBornDuring([&] {
            if (!output_) output_ = std::make_unique<SoundOutput>();
            started = output_->Start(sound_, from);
        }));
        if (!started) return Stop(Failure::NoDevice);
        state_ = State::Playing;
        ++steps_;
        Publish({generation_, true, fromMs_, false, Failure::None, steps_});
    }

    void Follow() {
        const SoundOutput::Progress progress = output_->Poll();
        if (progress.serverSteps != serverSteps_) {  // the server moves on, late as it may be
            serverSteps_ = progress.serverSteps;
            ++steps_;
        }
        const Failure failure = progress.failed ? Failure::Output : Failure::None;
        const qint64 positionMs = fromMs_ + MsOfByte(progress.playedBytes);
        // Run dry: all that was decoded has been handed to the server.
        const bool dry = !sound_->Finished() && ByteOf(fromSample_) + progress.handedBytes >= sound_->End();
        Publish({generation_, true, positionMs, progress.ended, failure, steps_, progress.beats, dry});
        if (progress.ended || progress.failed) timer_.stop();  // the window's thread stops it
    }

    // The play ends here, told why.
    void Stop(Failure failure) {
        Publish({generation_, false, fromMs_, false, failure, steps_});
        state_ = State::Idle;
        timer_.stop();
    }

    void Publish(const Report& report) { link_->Publish(report); }
    void PublishWaiting() {
        Report waiting{generation_, false, fromMs_, false, Failure::None, steps_};
        waiting.waitsForDecoding = true;
        Publish(waiting);
    }
    // A step towards the play's start, reported at once while it waits.
    void Step() {
        ++steps_;
        if (state_ == State::Waiting) PublishWaiting();
    }

    std::shared_ptr<Link> link_;
    PlayerThread& home_;
    std::shared_ptr<const Mp3Layout> layout_;  // of the open file
    std::unique_ptr<QBuffer> input_;           // what decoder_ reads: it goes after decoder_
    std::unique_ptr<QAudioDecoder> decoder_;
    qint64 firstSample_ = 0;  // where the decoding began
    bool decodingEnded_ = false, noSound_ = false;
    std::shared_ptr<DecodedSound> sound_;
    std::vector<qint16> converted_;
    std::unique_ptr<SoundOutput> output_;
    QTimer timer_;  // follows a play while it waits or plays
    State state_ = State::Idle;
    quint64 generation_ = 0;
    qint64 fromMs_ = 0, fromSample_ = 0;
    quint64 steps_ = 0;
    quint64 serverSteps_ = 0;  // the output's last count
    bool busy_ = false, again_ = false, quitting_ = false;
};

void PlayerThread::RunCommands(const std::shared_ptr<Link>& link) {
    if (link->finished) return;  // a call posted before its last command ran
    if (!link->worker) {
        workers_.push_back(std::make_unique<Worker>(link, *this));
        link->worker = workers_.back().get();
    }
    Worker* worker = link->worker;
    worker->Wake();
    if (!worker->Done()) return;
    worker->LetGoOfLink();
    const auto it = std::find_if(workers_.begin(), workers_.end(), [worker](auto& w) { return w.get() == worker; });
    if (it != workers_.end()) workers_.erase(it);  // its teardown may let events through: gone from the list first
}

void PlayerThread::run() {
    tid_ = gettid();
    exec();
    // Players still here when the thread ends let go of their outputs here,
    // on the thread that made them.
    while (!workers_.empty()) {
        std::unique_ptr<Worker> last = std::move(workers_.back());
        workers_.pop_back();
        last->LetGoOfLink();
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    ended_ = true;
}

// ---- The players' threads (the window's thread only) ----

// A player's thread is taken for stuck when the media framework's start has
// waited on the sound server this long (it takes some milliseconds; a busy
// machine a second or so).
constexpr qint64 kStuckMs = 3000;

class PlayerThreads {
public:
    // The thread new players go to, and players whose own is stuck.
    PlayerThread* Current() {
        if (!current_ || current_->ServerCallMs() > kStuckMs) {
            if (current_) Leave(current_);
            current_ = new PlayerThread(++made_);
            if (!endRegistered_) {  // once for each application object
                endRegistered_ = true;
                qAddPostRoutine([] { Threads().EndAll(); });
            }
        }
        return current_;
    }
    // No player goes to the thread any more: it ends once it is back in its
    // event loop (at once when idle; a call the server never answers, never).
    void Leave(PlayerThread* thread) {
        thread->quit();
        left_.push_back(thread);
        if (thread == current_) current_ = nullptr;
        Sweep();
    }
    // At the application's end: the threads end, their players let go of
    // their outputs; a thread in a call the server does not answer is left.
    void EndAll() {
        endRegistered_ = false;
        if (current_) Leave(current_);
        const QDeadlineTimer deadline(5000);
        for (PlayerThread* thread : left_)
            while (!thread->Ended() && !deadline.hasExpired() && thread->ServerCallMs() < 1000) thread->wait(20);
        Sweep();
    }
    bool AnyStuck() {
        Sweep();
        return !left_.empty();
    }
    // The thread of that number while players go to it: one left to end
    // (held too long by the sound server, or at the application's end) runs
    // no command posted to it any more, and is not found.
    PlayerThread* Find(quint64 number) const {
        return current_ && current_->number == number ? current_ : nullptr;
    }
    static PlayerThreads& Threads() {
        static PlayerThreads threads;
        return threads;
    }

private:
    // Threads that have ended go.
    void Sweep() {
        for (auto it = left_.begin(); it != left_.end();) {
            if ((*it)->Ended()) {
                (*it)->wait();
                delete *it;
                it = left_.erase(it);
            } else {
                ++it;
            }
        }
    }
    PlayerThread* current_ = nullptr;
    std::vector<PlayerThread*> left_;  // left to end: never destroyed while they run
    quint64 made_ = 0;
    bool endRegistered_ = false;
};

PlayerThreads& Threads() { return PlayerThreads::Threads(); }

// The players' threads end at the process's exit before the media
// framework's and the sound system's own objects go (a process whose
// application object is never deleted runs no post routine): an exit
// handler registered after each of those is made runs before its teardown.
void EndThreadsBeforeTheirTeardown(std::once_flag& made) {
    std::call_once(made, [] { std::atexit([] { Threads().EndAll(); }); });
}

// ---- The control (the window's thread) ----

class MediaMci : public Mci {
public:
    ~MediaMci() override {
        // The player's thread lets go of the decoding and the output on its
        // own; nothing here waits for it (or runs the program's events).
        if (link_) Post({PlayerCommand::Kind::Quit});
    }
    qint64 Length() const override { return length_; }
    qint64 Position() const override {
        if (state_ != State::Playing) return position_;
        const Report report = Latest();
        return report.started ? report.positionMs : position_;
    }
    bool EndOfMedia() const override { return state_ == State::Playing && Latest().ended; }
    bool Failed() const override {
        if (state_ != State::Playing) return false;
        const Report report = Latest();
        if (report.failure != Failure::None) return true;
        return !report.ended && StandsStill(report);
    }

protected:
    void Open(const QString& path) override {
        auto layout = std::make_shared<Mp3Layout>(ReadMp3Layout(path));
        if (layout->DurationMs() == 0) throw MciError(("not an MP3 file: " + path).toStdString());
        layout_ = std::move(layout);
        length_ = layout_->DurationMs();
        position_ = 0;
        state_ = State::Stopped;
        ++generation_;
        if (!link_) Connect();
        Post({PlayerCommand::Kind::Open, generation_, 0, layout_});
    }
    void Play(qint64 from) override {
        position_ = std::clamp<qint64>(from, 0, length_);
        state_ = State::Playing;
        ++generation_;
        watch_ = {};
        // A thread held that long by the sound server may never come back;
        // one left meanwhile (for another player's sake) is gone. Not once
        // the application has ended: no player's thread runs after it.
        PlayerThread* home = Home();
        if (home ? home->ServerCallMs() > kStuckMs : QCoreApplication::instance() != nullptr) Reconnect();
        Post({PlayerCommand::Kind::Play, generation_, position_});
    }
    void Pause() override { Hold(); }
    void Stop() override { Hold(); }  // the file stays open at its place
    void Close() override {
        state_ = State::Stopped;
        ++generation_;
        Post({PlayerCommand::Kind::Close});
        layout_.reset();
        length_ = position_ = 0;
    }

private:
    enum class State { Stopped, Playing };

    void Hold() {
        position_ = Position();
        state_ = State::Stopped;
        ++generation_;
        Post({PlayerCommand::Kind::Hold});
    }

    void Connect() {
        home_ = Threads().Current()->number;
        link_ = std::make_shared<Link>();
    }
    // Another thread for this player, the file open there as it is here.
    void Reconnect() {
        link_->abandoned = true;
        if (PlayerThread* home = Home(); home && home == Threads().Current()) Threads().Leave(home);
        Connect();
        if (layout_) Post({PlayerCommand::Kind::Open, generation_, 0, layout_});
    }
    // The player's thread, looked up: none once it has been left (the
    // threads are left at the application's end: a player that outlives it
    // posts to none).
    PlayerThread* Home() const { return Threads().Find(home_); }
    void Post(PlayerCommand command) {
        PlayerThread* home = Home();
        if (!home) return;
        link_->Push(std::move(command));
        home->Post(link_);
    }
    // The report of the play that goes on now, if the player's thread has made one.
    Report Latest() const {
        const Report report = link_ ? link_->Latest() : Report{};
        return report.generation == generation_ ? report : Report{};
    }

    // How long a play may report the same position, with no step towards
    // its start either (the decoding or the output not getting going, or
    // stalled) and no step of the server's, before it counts as playing
    // nothing. A busy machine makes every step late, a server that stopped
    // answering makes none; but a busy machine also gives the program's own
    // threads no CPU for a while, which no more tells of the server than of
    // the player. So the watch judges the stand-still in ticks of kTickMs
    // or more (as late as the window's thread comes to them), each counted
    // for kTickMs at most, and for the rest only as far as the window's
    // thread itself ran or waited for a CPU meanwhile (a machine too busy
    // to give it its turn, or its own long step, says nothing of the play),
    // but a program stopped (or a machine that slept) neither runs nor
    // waits, and such a time is no time the server left the play silent.
    // Each tick is judged by the threads the play waits on (JudgeTick): the
    // player's, the decoding's while the play waits for it, the output's
    // once it plays. Where the player's or the output's gave no beat in it
    // and was at work all the same (a decoder's start loading the media
    // framework), the program was busy with a step of its own: the tick
    // counts for nothing. Where one of them was held back from the CPUs for
    // half of it, the tick is excused, for kHeldMs of one stand-still at
    // most; a thread silent for kHeldMs is taken to hang, no longer to be
    // busy. Every other tick counts: a thread asleep on a server that does
    // not answer waits for no CPU, and the waits of the program's other
    // threads excuse nothing, so a stopped server is told as soon at any
    // load. Where the system keeps no figures, every tick counts. A tick
    // shorter than kTickMs would take a thread's every short wait for a
    // turn as half of it.
    static constexpr qint64 kStillMs = 6000;
    static constexpr qint64 kTickMs = 200;
    static constexpr qint64 kHeldMs = 60000;
    struct Watch {
        qint64 position = -1;
        quint64 steps = 0;
        qint64 stillMs = 0;  // counted since the play last moved
        qint64 tickMs = 0;   // the last tick
        quint64 playerBeats = 0, outputBeats = 0;  // at the last tick
        qint64 playerRanMs = 0, outputRanMs = 0;   // when each last gave a beat
        std::optional<ThreadTurns> turns;          // at the last tick
        qint64 excusedMs = 0;                      // ticks not counted, the machine holding the play back
    };
    bool StandsStill(const Report& report) const {
        Watch& w = watch_;
        const qint64 now = NowMs();
        const qint64 position = report.started ? report.positionMs : position_;
        const quint64 playerBeats = link_ ? link_->beats.load() : 0, outputBeats = report.started ? report.outputBeats : 0;
        if (position != w.position || report.steps != w.steps) {
            w = {position, report.steps, 0, now, playerBeats, outputBeats, now, now, std::nullopt, 0};
            return false;
        }
        const qint64 tick = now - w.tickMs;
        if (tick < kTickMs) return w.stillMs >= kStillMs;
        if (playerBeats != w.playerBeats) w.playerRanMs = now;
        if (outputBeats != w.outputBeats) w.outputRanMs = now;
        const PlayerThread* home = Home();
        const pid_t player = home ? home->Tid() : 0;
        std::vector<pid_t> quiet;
        if (player && playerBeats == w.playerBeats && now - w.playerRanMs <= kHeldMs) quiet.push_back(player);
        if (link_ && report.started && outputBeats == w.outputBeats && now - w.outputRanMs <= kHeldMs) {
            const std::vector<pid_t> output = link_->OutputThreadIds();
            quiet.insert(quiet.end(), output.begin(), output.end());
        }
        const std::vector<pid_t> waitedOn = link_ ? link_->WaitedOn(report, player) : std::vector<pid_t>{};
        const std::optional<ThreadTurns> before = std::exchange(w.turns, ReadThreadTurns());
        const qint64 counted = std::min(tick, kTickMs + WindowBusyMs(before, w.turns));
        switch (Judge(w, before, tick, waitedOn, quiet)) {
            case Tick::Counts: w.stillMs += counted; break;
            case Tick::Excused: w.excusedMs += counted; break;
            case Tick::Busy: break;
        }
        w.tickMs = now;
        w.playerBeats = playerBeats;
        w.outputBeats = outputBeats;
        return w.stillMs >= kStillMs;
    }
    // The tick's verdict (JudgeTick), but for the watch's bounds: the first
    // tick of a stand-still only takes the figures to go by, and once
    // kHeldMs have been excused, or where the system keeps no figures, no
    // tick is.
    static Tick Judge(const Watch& w, const std::optional<ThreadTurns>& before, qint64 sinceMs,
                      const std::vector<pid_t>& waitedOn, const std::vector<pid_t>& quiet) {
        const Tick tick = before ? JudgeTick(before, w.turns, sinceMs, waitedOn, quiet) : Tick::Excused;
        return tick == Tick::Excused && (!w.turns || w.excusedMs >= kHeldMs) ? Tick::Counts : tick;
    }

    // How long the window's thread (the caller) ran or waited for a CPU
    // between two readings of the figures; 0 without them.
    static qint64 WindowBusyMs(const std::optional<ThreadTurns>& before, const std::optional<ThreadTurns>& after) {
        if (!before || !after || !before->caller || !after->caller) return 0;
        const ThreadTurn &then = *before->caller, &now = *after->caller;
        return std::max<qint64>(now.ranNs + now.waitedNs - then.ranNs - then.waitedNs, 0) / 1000000;
    }

    quint64 home_ = 0;  // the number of the player's thread
    std::shared_ptr<Link> link_;
    std::shared_ptr<const Mp3Layout> layout_;
    qint64 length_ = 0;
    qint64 position_ = 0;  // where a play starts, or where the last one was held
    State state_ = State::Stopped;
    quint64 generation_ = 0;
    mutable Watch watch_;  // of the play that goes on
};

}  // namespace

std::unique_ptr<Mci> CreateMediaPlayer() {
    ChooseMediaBackend();
    return std::make_unique<MediaMci>();
}

void UseMediaPlayer() {
    RunStartHook("player");
    ChooseMediaBackend();
    SetMciFactory(&CreateMediaPlayer);
}

int EndOfPlayers(int code) {
    if (!Threads().AnyStuck()) return code;
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace platform
