#pragma once
// UnloadUnusedAssetsOperation: the clean-up behind a single-mode scene load: the loading thread
// closes the serialized files nothing is loaded from any more, then the main thread destroys
// the loaded assets nothing references. The loading thread runs nothing else meanwhile.

#include "Runtime/PreloadManager/PreloadManagerOperation.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Already queued; the caller holds the one reference returned.
    static UnloadUnusedAssetsOperation* Create(bool first, bool second);

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;
    bool CanPerformWhileIntegrating() const override { return false; }

    // The two flags the collection was asked with.
    bool GetFirstFlag() const { return m_First; }
    bool GetSecondFlag() const { return m_Second; }

private:
    UnloadUnusedAssetsOperation(bool first, bool second);
    ~UnloadUnusedAssetsOperation() override = default;

    bool m_First;
    bool m_Second;
};
