#pragma once
// The seam between the headless program and whatever shows boxes, questions and progress.
// The GUI installs a Qt implementation; automatic mode and tests install non-interactive ones.
#include <QString>

// Message-box types and answers in the platform's codes.
namespace MessageType {
constexpr unsigned kError = 0x10, kWarning = 0x30, kInformation = 0x40;
constexpr unsigned kYesNo = 0x24, kOkCancel = 0x21, kYesNoCancel = 0x23;
} // namespace MessageType
namespace MessageAnswer {
constexpr int kOk = 1, kCancel = 2, kRetry = 4, kYes = 6, kNo = 7;
} // namespace MessageAnswer

class CUiServices {
public:
    virtual ~CUiServices() = default;
    // Shows a message box and returns the button pressed.
    virtual int ShowMessageBox(const QString& text, const QString& caption, unsigned type) = 0;
    // True when boxes can really be shown to a person.
    virtual bool IsInteractive() const = 0;
    // The answer automatic mode gives to a box of this type: No for Yes/No, Cancel where offered.
    static int AutomaticAnswer(unsigned type);
};
