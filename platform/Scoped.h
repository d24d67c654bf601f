// Small guards that pair an acquire with its release in one scope: a window's
// DC, an object selected into a DC, a GDI object, a kernel handle. None can be
// copied, so none releases twice; each holds what it must give back.
#ifndef TAVRELLE_SCOPED_H
#define TAVRELLE_SCOPED_H

#include <windows.h>

// GetDC(window) ... ReleaseDC(window, dc).
class ScopedWindowDC {
public:
    explicit ScopedWindowDC(HWND window) : window(window), dc(GetDC(window)) {}
    ~ScopedWindowDC()
    {
        if (dc)
            ReleaseDC(window, dc);
    }
    ScopedWindowDC(const ScopedWindowDC &) = delete;
    ScopedWindowDC &operator=(const ScopedWindowDC &) = delete;

    HDC Get() const { return dc; }

private:
    HWND window;
    HDC dc;
};

// SelectObject(dc, object) ... SelectObject(dc, previous).
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc(dc), previous(SelectObject(dc, object)) {}
    ~ScopedSelect()
    {
        if (previous && previous != HGDI_ERROR)
            SelectObject(dc, previous);
    }
    ScopedSelect(const ScopedSelect &) = delete;
    ScopedSelect &operator=(const ScopedSelect &) = delete;

private:
    HDC dc;
    HGDIOBJ previous;
};

// A font, brush, bitmap or region made here: DeleteObject at the end. Declared
// before the ScopedSelect that selects it, so that it is deselected first.
template <typename Object>
class ScopedGdiObject {
public:
    explicit ScopedGdiObject(Object object) : object(object) {}
    ~ScopedGdiObject()
    {
        if (object)
            DeleteObject(object);
    }
    ScopedGdiObject(const ScopedGdiObject &) = delete;
    ScopedGdiObject &operator=(const ScopedGdiObject &) = delete;

    Object Get() const { return object; }

private:
    Object object;
};

// A kernel handle: CloseHandle at the end; INVALID_HANDLE_VALUE and NULL hold nothing.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : handle(handle) {}
    ~ScopedHandle()
    {
        if (Valid())
            CloseHandle(handle);
    }
    ScopedHandle(const ScopedHandle &) = delete;
    ScopedHandle &operator=(const ScopedHandle &) = delete;

    HANDLE Get() const { return handle; }
    bool Valid() const { return handle != NULL && handle != INVALID_HANDLE_VALUE; }
    // The handle given on to an owner that closes it; the guard holds nothing after.
    HANDLE Release()
    {
        HANDLE given = handle;
        handle = NULL;
        return given;
    }

private:
    HANDLE handle;
};

#endif
