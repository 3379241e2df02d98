#pragma once
// The typeset sample: the layout application imports the sample tagged text into the chosen
// section of the sample document, replacing its text or appending to it as the style sheet says.
class CKSX;

class CE11_MakeKumiSample {
public:
    CE11_MakeKumiSample() = default;
    virtual ~CE11_MakeKumiSample() = default;

    // 0 when the control script ran to its end and rewrote the sample document; 1 otherwise
    // ("[ERROR]", PT-K7 asked to quit).
    int ExecProc(CKSX* doc = nullptr);
};
