#pragma once
// What a pop-up window that is not built yet keeps, so that the pop-up group
// can open, hide and close it: its open flag and whether it is shown. Each such
// window's module holds one until the window itself replaces it.

class PopUpStandIn {
public:
    explicit PopUpStandIn(const char* name) : name_(name) {}

    // Loads the window (its open flag becomes -1) and shows it.
    void Show();
    // Hides it; it stays loaded.
    void Hide();
    void Unload();
    // The open flag is -1: loaded.
    bool IsLoaded() const { return open_ == -1; }
    // Loaded and not hidden.
    bool IsShown() const { return IsLoaded() && shown_; }

private:
    const char* name_;
    int open_ = 0;  // -1 from load to unload
    bool shown_ = false;
};
