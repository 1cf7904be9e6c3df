#pragma once
// The search engine: the query language and its parser, the conditions the
// search window edits, the ten book groups, running a search over one
// version's Bible text, the kept results and the search history.
//
// What callers may rely on:
//  - arrays described as 1-based hold their entries from index 1; entry 0
//    stays empty (FindHistory is the exception: entry i is FindHistory[i - 1]);
//  - a "SEARCH" mark's start and length count characters as CharCount does
//    (a GBK pair once in Palvo), in every version and in both editions;
//  - a term is searched for literally: "'", "*", "?", "#" and "[" are plain
//    characters; English versions take the typed apostrophe (') and the
//    typographic one (U+2019) as the same character;
//  - RunFind, LoadFindHistory and SaveFindRecord never throw and never end the
//    program; a failure leaves a report in FindReport and the kept results as
//    they were.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// ---- Conditions and the parsed query -------------------------------------------

constexpr int kMaxFindGroups = 10;    // groups 1..10 of a query
constexpr int kMaxFindTerms = 10;     // terms 1..10 of a group
constexpr int kSelFindCount = 13;     // scope items

// One term of the parsed query.
struct FindWord {
    QString Text;       // the piece as typed (after the "cunpgod" replacement)
    int Length = 0;     // in string positions
    int CharCount = 0;  // in characters, as CharCount counts them
    int Negated = 0;    // -1 after a "NOT" tag
};

// One picture-drawn option of a tool window; the search reads only Ticked.
struct TickItem {
    qint32 Left = 0, Top = 0, Right = 0, Bottom = 0;  // hit rectangle
    int PictX = 0, PictY = 0;
    int Offered = 0;
    int Ticked = 0;     // -1 ticked
    int CaptionX = 0, CaptionY = 0;
};

// Books FirstBook..LastBook of one book group.
struct BookGroupRec {
    int FirstBook = 0;
    int LastBook = 0;
};

// ---- A search's working lists and kept results ---------------------------------

struct FindTarget {
    QString Name;        // "BIBLE"
    qint32 FirstHit = 0; // the target's hits in the hit list, 0 when none
    qint32 LastHit = 0;
};

struct FindVersion {
    QString VersionId;
    int VersionIndex = 0;                          // into VersionTable
    std::vector<FindTarget> Targets{FindTarget()}; // 1..TargetCount
    int TargetCount = 0;
    std::vector<int> HitTargets{0};                // 1..HitTargetCount: targets with hits
    int HitTargetCount = 0;
    int CurTarget = 0;
};

// One verse with at least one counted occurrence.
struct FindHit {
    int Volume = 0;      // book 1..66
    QString ChpVer;      // "3:16"
    QString Text;        // the verse as stored
    qint32 Count = 0;    // counted occurrences
    QString Tags;        // its TagMark row followed by one "start,length,SEARCH" item per occurrence
};

// One entry of the search history.
struct FindRec {
    qint32 Id = 0;
    QString Condition;
    QString Version;
    QString SelFind;     // 13 characters "1"/"0"
    QString From;        // "book:chapter" or ""
    QString To;
};

// How the last search or history operation ended.
enum class FindStatus {
    Done,            // ran to its end; FindHitCount tells whether it found anything
    NoTerm,          // the query holds no term (only tags): nothing was searched
    OpenFailed,      // the version database could not be opened
    DatabaseFailed,  // the database refused a statement or a table is missing
};

struct FindBasState {
    // Results shown in the pane at position 3 (read by the main window and shutdown).
    int FindResultShown = 0;   // -1 while results occupy the pane at position 3
    QString FindSavedKind;     // that pane's kind before the results

    // Conditions, kept for the whole run of the program.
    int FindCondInited = 0;
    std::array<TickItem, kSelFindCount + 1> SelFind{};  // scope items 1..13
    int SelFindCount = 0;
    std::array<TickItem, 2> FindItem{};                 // target item 1, the Bible text
    int FindItemCount = 0;
    int FromBook = 0, FromChapter = 0, FromVerse = 0;   // range; an end is set when its book >= 1
    int ToBook = 0, ToChapter = 0, ToVerse = 0;
    int PickerMode = 0;        // 1 or 2 while the chooser picks the from or to end
    int MatchCaseFlag = 0;     // -1: English versions match case
    std::array<BookGroupRec, kMaxFindGroups + 1> BookGroup{};  // 1..10

    // The query of the search being run.
    QString TypedFindCondition;
    QString FindCondition;
    int ConditionHasHanzi = 0;
    std::array<std::array<FindWord, 21>, 16> FindWords{};  // [group 1..10][term 1..10]
    int FindGroupCount = 0;
    std::array<int, 21> FindTermCount{};
    int FindSingleTerm = 0;

    // Working lists of the search being run.
    std::vector<FindVersion> FindVersions{FindVersion()};  // 1..FindVersionCount
    int FindVersionCount = 0;
    std::vector<FindHit> FindHits{FindHit()};              // 1..FindHitCount
    qint32 FindHitCount = 0;
    int FindDbIndex = 0;

    // Kept results, shown while FindResultShown is -1.
    QString KeptFindCondition;
    std::vector<FindVersion> KeptFindVersions{FindVersion()};
    int KeptFindVersionCount = 0;
    std::vector<FindHit> KeptFindHits{FindHit()};
    qint32 KeptFindHitCount = 0;

    // History, read once per run.
    int FindHistoryLoaded = 0;
    QList<FindRec> FindHistory;    // entry i (1-based) is FindHistory[i - 1]
    qint32 FindHistoryCount = 0;
    QList<int> FindHistoryOrder;   // not used by the search; cleared with the history at exit
    qint32 CurFindRec = 0;

    // The outcome of the last RunFind, LoadFindHistory or SaveFindRecord that
    // failed or refused, with its cause in words for developers (lumora-find);
    // "" after a success. The search window tells the reader from the status,
    // in the interface texts.
    FindStatus LastFindStatus = FindStatus::Done;
    QString FindReport;
    qint32 FindOpenNode = 0;   // last node of the result tree put on a line
};

FindBasState& FindBas();
void ResetFindBasForTests();

// ---- Book groups -----------------------------------------------------------------

// Fills BookGroup with the ten fixed groups.
void InitBookGroups();
// The group 1..10 that holds a book 1..66; 0 for a book outside.
int BookGroupOf(int book);
// The caption of the book's group: UI text 75 + group for a Chinese-text
// version, else 99 + group.
QString GetBookGroupName(int book, int version);

// ---- Conditions and the query language ---------------------------------------------

// Both range ends not set, no pick under way.
void ClearFindRange();
// First-use defaults, once per run of the program: version 1 chosen, the
// Bible text target ticked, all 13 scope items ticked, match case off.
void InitFindCondition();
// Parses FindCondition into FindWords, FindGroupCount, FindTermCount and
// FindSingleTerm. Cannot fail: surplus groups and terms are dropped, an
// unmatched "<" ends the query.
void ParseFindCondition();
// Whether the parsed query holds at least one term.
bool ParsedQueryHasTerm();
// The LIKE condition of the parsed query on a field, for the candidate query.
// A plain term gives field like '*term*' (not like when negated); terms are
// joined by " And " within a group, groups by " Or ", and the whole is put in
// parentheses when there is more than one group. Quotes are doubled; a term
// holding an apostrophe also matches it as U+2019 (and the reverse). A term
// holding "*" (which the database reads as any run) selects a superset and is
// left out when negated: LikeConditionIsExact() is then false and the run
// checks every row the database returns. "" when the query has no term.
QString MakeLikeCondition(const QString& field);
bool LikeConditionIsExact();
// What the search window does with the typed query before a run: it becomes
// TypedFindCondition and FindCondition (for "cunpgod", UI text 163 replaced by
// UI text 162 in one pass), ConditionHasHanzi is set, and FindVersions gets
// every chosen version (FindChecked -1; the window keeps one) with one
// "BIBLE" target.
void PrepareFindRun(const QString& typedQuery);

// ---- Running a search ----------------------------------------------------------------

// Runs the search of FindCondition over every entry of FindVersions: fills
// FindHits and each version's targets, HitTargets and CurTarget. The caller
// frees the working lists afterwards (ReleaseFindWork), after KeepFindResult
// when there are hits. On any status but Done the hit list is empty and
// FindReport says why.
FindStatus RunFind();
// Copies the working lists as the shown results (the previous ones freed first).
void KeepFindResult();
// Frees the working lists.
void ReleaseFindWork();
// Frees the kept search results with their tree and the view's versions and
// lines; changes neither FindResultShown nor FindSavedKind nor any pane.
void ReleaseFindResult();
// Puts the arrangement held in CurSnapshot back into the pane records (the
// panes shown are closed first); loads and draws nothing. A snapshot that
// names no sound arrangement is not applied.
void RestoreWindowsAfterFind();

// ---- History ----------------------------------------------------------------------------

// Reads table "find" in the order of index "Date", once per run. A database
// failure keeps the rows read so far, sets FindReport and gives false (only
// from the call that read; later calls give true).
bool LoadFindHistory();
// Stores the search just run under its typed query text (an entry of the same
// text is updated, a new one gets the largest id + 1) and returns its index in
// FindHistory; 0 when the database refused (FindReport says why).
int SaveFindRecord(const QString& typedQuery);
// The scope items' ticked flags as the history stores them: 13 of "1"/"0".
QString SelFindText();
