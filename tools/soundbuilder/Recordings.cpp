/*
 * Builds the readings from the text databases: each planned chapter is cut into units, spoken into
 * samples, turned into a timing list and, if it is to be recorded, written as WAV and handed to
 * its own lame process. The cutters depend on shared program state, which has to be loaded before
 * the first script is made. Once all encoders have finished, the timing lists go into a new
 * database with one table per voice.
 */
#include "tools/soundbuilder/Recordings.h"

#include "phonetics/PinyinBas.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/TextTables.h"
#include "tools/soundbuilder/Speech.h"

#include <QDir>
#include <QFile>
#include <QDataStream>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>

namespace soundbuilder {

namespace {

struct SourceTexts {
    std::unique_ptr<dao::Database> mainDb, english, chinese, phonetic;
    // Book number (1 to 66) to the name of that book's table; the same name is used in the
    // English, Chinese and phonetic databases.
    std::map<int, QString> bookTables;
};

QString Joined(const QString& dir, const QString& name) { return QDir(dir).filePath(name); }

std::unique_ptr<dao::Database> OpenRead(const QString& path, const QString& connect) {
    if (!QFile::exists(path)) throw BuildError((path + " is missing: build the data set first").toStdString());
    return dao::OpenDatabase(path, false, true, connect);
}

// The program's text tables that the cutters read (UI texts 163 to 165, the
// sign lists) and the syllable table, as the traditional-script program has them.
void LoadCutterTables(const QString& dataDir, dao::Database& mainDb) {
    MainBasState& m = MainBas();
    // The state fields are set before the loaders run. MainDb is a second handle on the file the
    // caller already has open, and BuildReadings releases it at the end.
    m.DataPath = QDir(dataDir).absolutePath() + "/";
    m.LocaleKind = 1;
    m.CharsetKind = 1;
    m.MainDb = dao::OpenDatabase(mainDb.Path(), false, true, MainDbConnect());
    LoadUiStrings();
    LoadHanziSigns();
    LoadPinyinSigns();
    InitPinyinTable();
}

// The verses of a chapter in verse order, from a book's table ("chpver", "content").
QStringList ChapterVerses(dao::Database& db, const QString& table, int chapter) {
    std::vector<std::pair<int, QString>> verses;
    auto rs = db.OpenRecordset(table);
    // The colon keeps chapter 1 from matching chapter 11: "11:3" does not start with "1:".
    const QString prefix = QString::number(chapter) + ":";
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString key = rs->Fields("chpver").Text();
        if (!key.startsWith(prefix)) continue;
        verses.emplace_back(key.mid(prefix.size()).toInt(), rs->Fields("content").Text());
    }
    rs->Close();
    // Sorted by verse as a number, since as text "3:10" would come before "3:2". Verses with equal
    // numbers keep their table order.
    std::stable_sort(verses.begin(), verses.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& v : verses) out << v.second;
    if (out.isEmpty()) throw BuildError(QString("%1 has no chapter %2").arg(table).arg(chapter).toStdString());
    return out;
}

QString VoiceName(ReadingVoice voice) {
    switch (voice) {
        case ReadingVoice::Mandarin: return "cmn-latn-pinyin";
        case ReadingVoice::Cantonese: return "yue";
        default: return "en";
    }
}

// Picks texts by voice: English from its own database, Cantonese from the Chinese characters
// alone, Mandarin from characters plus pinyin. Those last two lists are paired by position, not
// verse number, so both tables need the same verses. A book without a table makes at() throw.
std::vector<SpokenUnit> ScriptOf(SourceTexts& src, const ChapterPlan& c) {
    const QString table = src.bookTables.at(c.book);
    if (c.voice == ReadingVoice::English) return EnglishScript(ChapterVerses(*src.english, table, c.chapter));
    const QStringList verses = ChapterVerses(*src.chinese, table, c.chapter);
    if (c.voice == ReadingVoice::Cantonese) return ChineseScript(verses, nullptr);
    const QStringList phonetic = ChapterVerses(*src.phonetic, table, c.chapter);
    return ChineseScript(verses, &phonetic);
}

// The samples as a mono 16-bit WAV file, which lame then encodes; the
// encoders of all chapters run at once.
void WriteWav(const std::vector<qint16>& samples, const QString& path) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw BuildError(("cannot write " + path).toStdString());
    const quint32 rate = quint32(SampleRate()), bytes = quint32(samples.size() * sizeof(qint16));
    QByteArray header;
    QDataStream h(&header, QIODevice::WriteOnly);
    h.setByteOrder(QDataStream::LittleEndian);
    h.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus the
    // sample data.
    h << quint32(36 + bytes);
    h.writeRawData("WAVEfmt ", 8);
    // Format block of 16 bytes: PCM, one channel, rate, bytes per second, bytes per sample, bits
    // per sample. At 22050 Hz the bytes per second are 44100.
    h << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    h.writeRawData("data", 4);
    h << bytes;
    out.write(header);
    out.write(reinterpret_cast<const char*>(samples.data()), qint64(bytes));
    // Writes are buffered, so a failure such as a full disk may only show here; the data must also
    // be on file before lame opens it.
    if (!out.flush()) throw BuildError(("cannot write " + path).toStdString());
}

// How much later a decoder gives each sample of lame's recording than the
// samples it was given: the encoder's 576 samples ahead of them and the
// decoder's 529. The recordings carry no tag that says so (a 32 kbit/s
// frame at 22 kHz is too small for one), so the player plays them as they
// are; the timings say where each unit is heard.
constexpr size_t kCodecDelaySamples = 576 + 529;

std::unique_ptr<QProcess> StartEncoder(const QString& wav, const QString& target) {
    // BuildReadings removes the whole sound folder first, so the target's folder has to be made
    // again.
    QDir().mkpath(QFileInfo(target).absolutePath());
    auto lame = std::make_unique<QProcess>();
    lame->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lame->start("lame", {"--quiet", "-q", "7", "-m", "m", "-b", "32", wav, target});
    if (!lame->waitForStarted(-1)) throw BuildError("lame cannot be started (package lame)");
    return lame;
}

// Waits without a time limit, and takes a crash or a non-zero exit code as failure.
void FinishEncoder(QProcess& lame, const QString& target) {
    if (!lame.waitForFinished(-1) || lame.exitStatus() != QProcess::NormalExit || lame.exitCode() != 0)
        throw BuildError(("lame could not write " + target).toStdString());
}

void WriteTimings(const QString& path, const std::vector<ChapterPlan>& plan, const std::vector<QString>& lists) {
    QFile::remove(path);
    // The connect string carries the password after ";pwd=", while CreateDatabase is given the
    // bare password, so that prefix is cut off.
    auto db = dao::CreateDatabase(path, BibleDbConnect().mid(QString(";pwd=").size()));
    db->BeginBulk();
    for (ReadingVoice voice : {ReadingVoice::Mandarin, ReadingVoice::Cantonese, ReadingVoice::English}) {
        const QString table = TimingTable(voice);
        db->CreateTable(table, {{"chapter", dao::FieldType::Text}, {"position", dao::FieldType::Memo}});
        db->CreateIndex(table, {"primarykey", {"chapter"}, true});
        auto rs = db->OpenRecordset(table);
        for (size_t k = 0; k < plan.size(); ++k) {
            // Every voice gets its table even if the plan has no chapter for it. The index k runs
            // over the whole plan because lists is parallel to it.
            if (plan[k].voice != voice) continue;
            rs->AddNew();
            rs->Fields("chapter") = ChapterKey(plan[k].book, plan[k].chapter);
            if (plan[k].timings) rs->Fields("position") = lists[k];
            rs->Update();
        }
        rs->Close();
    }
    db->EndBulk();
    db->Close();
}

}  // namespace

std::vector<ChapterPlan> DataSetReadings() {
    std::vector<ChapterPlan> plan;
    for (ReadingVoice voice : {ReadingVoice::Mandarin, ReadingVoice::Cantonese})
        for (auto [book, chapter] : {std::pair{1, 1}, {19, 23}, {43, 3}, {46, 13}})
            plan.push_back({voice, book, chapter});
    plan.push_back({ReadingVoice::English, 1, 1});
    plan.push_back({ReadingVoice::English, 1, 2});
    // The two flags are recording and timings, in that order; the shorter entries above leave both
    // true.
    plan.push_back({ReadingVoice::English, 1, 3, false, true});
    plan.push_back({ReadingVoice::English, 19, 23, true, false});
    return plan;
}

void BuildReadings(const QString& dataDir, const QString& soundDir, const std::vector<ChapterPlan>& plan,
                   QTextStream& log) {
    SourceTexts src;
    src.mainDb = OpenRead(Joined(dataDir, "vorla.idx"), MainDbConnect());
    LoadCutterTables(dataDir, *src.mainDb);
    src.english = OpenRead(Joined(dataDir, "kjv.idx"), BibleDbConnect());
    src.chinese = OpenRead(Joined(dataDir, "general/cunpshen.idx"), BibleDbConnect());
    src.phonetic = OpenRead(Joined(dataDir, "py.dll"), BibleDbConnect());
    {
        auto rs = src.mainDb->OpenRecordset("volume");
        rs->SetIndex("Primarykey");
        // Numbers the books by their order under the primary key: the first record is book 1, and
        // so on up to 66 or the end of the table.
        for (int b = 1; b <= 66 && !rs->Eof(); ++b, rs->MoveNext()) src.bookTables[b] = rs->Fields("tablename").Text();
    }
    // Comes after the source databases are opened, so a missing one throws while the old
    // recordings still stand.
    QDir(soundDir).removeRecursively();
    std::vector<QString> lists(plan.size());
    std::vector<std::pair<std::unique_ptr<QProcess>, QString>> encoders;
    QTemporaryDir work;
    if (!work.isValid()) throw BuildError("no temporary folder for the spoken chapters");
    for (size_t k = 0; k < plan.size(); ++k) {
        const ChapterPlan& c = plan[k];
        // SpeakChapter also starts the engine, which sets the sample rate that TimingList,
        // WriteWav and the log line below depend on; until then it is 0.
        const ChapterAudio audio = SpeakChapter(ScriptOf(src, c), VoiceName(c.voice));
        // Made even for a chapter without a recording, whose row may still want timings. At 22050
        // Hz the delay is 1105 samples, or 1105 * 300 / 22050 = 15 ticks.
        lists[k] = TimingList(audio, kCodecDelaySamples);
        if (!c.recording) continue;
        const QString target = RecordingPath(QDir(soundDir).absolutePath() + "/", c.voice, c.book, c.chapter);
        // Named by plan index, so chapters being encoded at the same time never share a file.
        const QString wav = work.filePath(QString("%1.wav").arg(k));
        WriteWav(audio.samples, wav);
        encoders.emplace_back(StartEncoder(wav, target), target);
        log << target << ": " << audio.bounds.size() / 2 << " units, "
            << audio.samples.size() * 1000 / size_t(SampleRate()) << " ms\n";
    }
    // Has to end before work goes out of scope, because that deletes the WAV files lame is
    // reading. An encoder failure throws here, before the existing "pos.dll" is replaced.
    for (auto& [lame, target] : encoders) FinishEncoder(*lame, target);
    WriteTimings(Joined(dataDir, "pos.dll"), plan, lists);
    MainBas().MainDb.reset();
}

}  // namespace soundbuilder
