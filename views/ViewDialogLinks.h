#pragma once
// Links the views to the dialogs they open through their seams (the statement view's column
// reference, the processed columns view's column dialog, the sample creation view's column
// choice, the sort view's key dialog), as the program runs them. Tests that fake a seam set their own after Install.
class CZWTApp;

class CViewDialogLinks {
public:
    static void Install(CZWTApp& app);
    static void Uninstall();
};
