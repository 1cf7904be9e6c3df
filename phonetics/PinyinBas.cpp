#include "phonetics/PinyinBas.h"

#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/MsgBox.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>

namespace {

// Alphabetical, "v" after "u"; erhua forms follow the standard syllables of their row.
const char* const kSyllableRows[26] = {
    /*a*/ "a ai an ang ao",
    /*b*/ "ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu",
    /*c*/ "ca cai can cang cao ce cen ceng cha chai chan chang chao che chen cheng chi chong chou "
          "chu chua chuai chuan chuang chui chun chuo ci cong cou cu cuan cui cun cuo",
    /*d*/ "da dai dan dang dao de dei den deng di dia dian diao die ding diu dong dou du duan dui "
          "dun duo dair dianr dunr",
    /*e*/ "e ei en eng er",
    /*f*/ "fa fan fang fei fen feng fo fou fu",
    /*g*/ "ga gai gan gang gao ge gei gen geng gong gou gu gua guai guan guang gui gun guo "
          "gair gunr genr ganr",
    /*h*/ "ha hai han hang hao he hei hen heng hm hng hong hou hu hua huai huan huang hui hun huo "
          "hair huor huanr",
    /*i*/ "",
    /*j*/ "ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun",
    /*k*/ "ka kai kan kang kao ke kei ken keng kong kou ku kua kuai kuan kuang kui kun kuo "
          "kuair kanr",
    /*l*/ "la lai lan lang lao le lei leng li lia lian liang liao lie lin ling liu lo long lou "
          "lu lv luan lve lun luo",
    /*m*/ "m ma mai man mang mao me mei men meng mi mian miao mie min ming miu mo mou mu menr",
    /*n*/ "n na nai nan nang nao ne nei nen neng ng ni nia nian niang niao nie nin ning niu nong "
          "nou nu nv nuan nve nuo",
    /*o*/ "o ou",
    /*p*/ "pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou pu",
    /*q*/ "qi qia qian qiang qiao qie qin qing qiong qiu qu quan que qun",
    /*r*/ "ran rang rao re ren reng ri rong rou ru ruan rui run ruo",
    /*s*/ "sa sai san sang sao se sen seng sha shai shan shang shao she shei shen sheng shi shou "
          "shu shua shuai shuan shuang shui shun shuo si song sou su suan sui sun suo",
    /*t*/ "ta tai tan tang tao te teng ti tian tiao tie ting tong tou tu tuan tui tun tuo tour",
    /*u*/ "",
    /*v*/ "",
    /*w*/ "wa wai wan wang wei wen weng wo wu",
    /*x*/ "xi xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun",
    /*y*/ "ya yan yang yao ye yi yin ying yo yong you yu yuan yue yun yanr",
    /*z*/ "za zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe zhei zhen zheng zhi "
          "zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong zou zu zuan zui zun zuo",
};

}  // namespace

PinyinBasState& PinyinBas() {
    static PinyinBasState state;
    return state;
}

void ResetPinyinBasForTests() { PinyinBas() = PinyinBasState(); }

void InitPinyinTable() {
    PinyinBasState& s = PinyinBas();
    for (int letter = 0; letter < 26; ++letter) {
        const int row = letter + 1;
        const QStringList syllables =
            QString::fromLatin1(kSyllableRows[letter]).split(' ', Qt::SkipEmptyParts);
        for (int i = 0; i < syllables.size(); ++i) s.PinyinTable[row][i + 1] = syllables[i];
        s.PinyinTableCount[row] = int(syllables.size());
    }
}

namespace {

bool HasPhoneticVersion() {
    const VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount && i < int(v.VersionTable.size()); ++i) {
        const QString id = v.VersionTable[i].Id.toLower();
        if (id == "cunpshen" || id == "cunpgod") return true;
    }
    return false;
}

// The face the phonetic font file holds, and the message for a file that holds another.
const QString kPhoneticFace = QStringLiteral("President");
constexpr int kOtherFaceText = 260;

void TellFontProblem(const QString& text) {
    platform::MsgBox(codepage::ToProgramTextWhole(text), MainBas().WindowTitle);
}

}  // namespace

bool AddPinyinFont() {
    PinyinBasState& s = PinyinBas();
    s.PinyinFontPath.clear();
    if (MainBas().ReleaseVersion == "1.0" || !HasPhoneticVersion()) return true;
    // The font is an application font of this process: nothing is installed
    // system-wide, and nothing is left behind when the run ends abruptly.
    // Without it the phonetic panes still show their characters, so a missing
    // or broken file is told and the run goes on.
    const QString path = MainBas().DataPath + "Presdntn.ttf";
    if (!QFileInfo(path).isFile()) {
        TellFontProblem("Can't find " + path);
        return true;
    }
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        TellFontProblem(QString("Error Occured ") + "Calling AddFontResource");
        return true;
    }
    // A file of another face under the font's name would draw the glyph codes
    // as they are: the panes then write the tone marks as for a missing font.
    if (!QFontDatabase::applicationFontFamilies(id).contains(kPhoneticFace)) {
        QFontDatabase::removeApplicationFont(id);
        platform::MsgBox(UiString(kOtherFaceText) + codepage::ToProgramTextWhole(path), MainBas().WindowTitle);
        return true;
    }
    s.PinyinFontPath = path;
    s.PinyinFontId = id;
    return true;
}

void RemovePinyinFont() {
    LogStep("RemovePinyinFont");
    const QString path = PinyinBas().PinyinFontPath;
    if (path.isEmpty() || !QFile::exists(path)) return;
    if (PinyinBas().PinyinFontId >= 0) QFontDatabase::removeApplicationFont(PinyinBas().PinyinFontId);
    PinyinBas().PinyinFontId = -1;
    PinyinBas().PinyinFontPath.clear();
}


void OpenPhoneticDatabaseOnce() {
    PinyinBasState& s = PinyinBas();
    if (s.PyDbOpen == -1) return;
    s.PyDbOpen = -1;
    const QString path = MainBas().DataPath + "py.dll";
    if (!QFileInfo(path).isFile()) {
        platform::MsgBox(codepage::ToProgramTextWhole("Can't find " + path), MainBas().WindowTitle);
        return;
    }
    try {
        s.PyDb = dao::OpenDatabase(path, true, true, BibleDbConnect());
    } catch (const dao::DaoError&) {
        s.PyDb.reset();
        platform::MsgBox(codepage::ToProgramTextWhole("Can't open " + path), MainBas().WindowTitle);
    }
}
