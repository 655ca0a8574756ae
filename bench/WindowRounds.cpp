#include "WindowRounds.h"

#include "BareSubject.h"
#include "Figures.h"
#include "Saving.h"
#include "Statistics.h"
#include "ZelmoSubject.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int HistorySizes[] = {0, 1000, 10000, 100000, 1000000};
constexpr int SavedSizes[] = {100000, 1000000};
constexpr int Rounds = 20;
constexpr int SamplesPerRound = 15;

// A window at one history size and what it cost there.
template <class WindowType> struct Subject {
    std::unique_ptr<WindowType> Window = std::make_unique<WindowType>();
    std::vector<double> KeyCosts;
    std::vector<double> RemoveCosts;

    void MeasureRound() {
        Window->Activate();
        for (int sample = 0; sample < SamplesPerRound; ++sample) {
            KeyCosts.push_back(Window->TimeGradeKey());
        }
        for (int sample = 0; sample < SamplesPerRound; ++sample) {
            RemoveCosts.push_back(Window->TimeRemoveLast());
        }
    }
};

// Zelmo and the baseline at one history size.
struct SizeSubjects {
    int Size;
    Subject<ZelmoSubject> Zelmo;
    Subject<BareSubject> Bare;
};

} // namespace

// Every window is filled first and the rounds then go through all of them in turn, so that a
// busy spell of the machine falls on every size and on both programs alike.
void MeasureWindows(const char* Prefix, bool WithSaves) {
    std::vector<std::unique_ptr<SizeSubjects>> subjects;
    int column = 0;
    for (const int size : HistorySizes) {
        auto& atSize =
            *subjects.emplace_back(std::make_unique<SizeSubjects>(SizeSubjects{size, {}, {}}));
        atSize.Zelmo.Window->Show(column, 0);
        atSize.Zelmo.Window->FillTo(size);
        atSize.Bare.Window->Show(column, 1);
        atSize.Bare.Window->FillTo(size);
        ++column;
    }
    for (int round = 0; round < Rounds; ++round) {
        for (const auto& atSize : subjects) {
            atSize->Zelmo.MeasureRound();
            atSize->Bare.MeasureRound();
        }
    }
    const std::string prefix = Prefix;
    for (const auto& atSize : subjects) {
        PrintFigure({prefix + "key", atSize->Size, Median(atSize->Zelmo.KeyCosts),
                     Median(atSize->Bare.KeyCosts)});
        PrintFigure({prefix + "remove", atSize->Size, Median(atSize->Zelmo.RemoveCosts),
                     Median(atSize->Bare.RemoveCosts)});
    }
    if (!WithSaves) {
        return;
    }
    for (const auto& atSize : subjects) {
        for (const int saved : SavedSizes) {
            if (atSize->Size == saved) {
                MeasureSaves(*atSize->Zelmo.Window);
            }
        }
    }
}
