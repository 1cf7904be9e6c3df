/*
 * Keeps the table of pane kinds and the hooks common to all panes in one shared state. Each
 * registration recomputes Complete, so rows and hooks may come in any order, but all must be in
 * before the first lookup: PaneKindOf and PaneSetHooksOf end the program otherwise.
 */
#include "panes/PaneKinds.h"

#include <QtGlobal>

namespace {

// A start that left a row out would otherwise show empty panes and lose
// copies without a word: it stops here, naming what is missing.
void RequireRegistered() {
    if (PaneKinds().Complete) return;
    const QString missing = MissingPaneKinds();
    qFatal("The pane kinds are not registered (missing: %s): RegisterPaneKinds() must run at start.",
           qPrintable(missing));
}

}  // namespace

PaneKindsState& PaneKinds() {
    // Created on the first call, so it exists however early a registration runs.
    static PaneKindsState state;
    return state;
}

void ResetPaneKindsForTests() { PaneKinds() = PaneKindsState(); }

const QStringList& PaneKindNames() {
    static const QStringList names{"BIBLE", "INTRO", "COMMENT", "SEARCH", "OUTLINE", "PINYIN", "ZHUYIN"};
    return names;
}

void RegisterPaneKind(const QString& nature, PaneKind kind) {
    PaneKindsState& s = PaneKinds();
    // A name outside the seven is stored too, but does not count towards Complete.
    s.Kinds[nature] = std::move(kind);
    s.Complete = MissingPaneKinds().isEmpty();
}

void RegisterPaneSetHooks(PaneSetHooks hooks) {
    PaneKindsState& s = PaneKinds();
    s.SetHooks = std::move(hooks);
    s.HasSetHooks = true;
    s.Complete = MissingPaneKinds().isEmpty();
}

QString MissingPaneKinds() {
    const PaneKindsState& s = PaneKinds();
    QStringList missing;
    for (const QString& name : PaneKindNames())
        if (!s.Kinds.count(name)) missing << name;
    if (!s.HasSetHooks) missing << "pane-set hooks";
    return missing.join(", ");
}

const PaneKind& PaneKindOf(const QString& nature) {
    RequireRegistered();
    // Static because a reference to it is returned and must outlive the call.
    static const PaneKind plain;
    const auto& kinds = PaneKinds().Kinds;
    const auto found = kinds.find(nature);
    return found == kinds.end() ? plain : found->second;
}

const PaneSetHooks& PaneSetHooksOf() {
    RequireRegistered();
    return PaneKinds().SetHooks;
}
