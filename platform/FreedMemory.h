#pragma once
// Between the steps of a run, what the allocator keeps of the memory freed so far goes back to the
// system, so one step's working memory does not stay resident under the next step's peak. The
// executable names its allocator's call for that; without one, GiveBack does nothing.
class CFreedMemory {
public:
    using Release = void (*)();
    static void SetRelease(Release release) { s_release = release; }
    static void GiveBack()
    {
        if (s_release != nullptr)
            s_release();
    }

private:
    static inline Release s_release = nullptr;
};
