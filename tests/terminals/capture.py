"""Pictures of a virtual X display's whole screen, read straight from the X server through XCB.

A picture is the root window's pixels as the server holds them (GetImage), the same pixels an
ImageMagick `import -window root` gives, without its PNG written and read again: about a tenth
of its time, which counts where a case waits for a screen by taking pictures until it shows.
XCB rather than Xlib, since Xlib ends the whole process when the server goes away; XCB marks the
connection as failed and the case fails.
"""

import ctypes

from PIL import Image

_xcb = ctypes.CDLL("libxcb.so.1")
_libc = ctypes.CDLL(None)

_ZPIXMAP = 2
# Where xcb_setup_t holds the order of a picture's bytes, and the order pictures are read in.
_IMAGE_BYTE_ORDER = 30
_LSB_FIRST = 0


class _Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


class _ScreenIterator(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]


class _Screen(ctypes.Structure):  # the start of xcb_screen_t
    _fields_ = [("root", ctypes.c_uint32), ("default_colormap", ctypes.c_uint32),
                ("white_pixel", ctypes.c_uint32), ("black_pixel", ctypes.c_uint32),
                ("current_input_masks", ctypes.c_uint32), ("width_in_pixels", ctypes.c_uint16),
                ("height_in_pixels", ctypes.c_uint16), ("width_in_millimeters", ctypes.c_uint16),
                ("height_in_millimeters", ctypes.c_uint16), ("min_installed_maps", ctypes.c_uint16),
                ("max_installed_maps", ctypes.c_uint16), ("root_visual", ctypes.c_uint32),
                ("backing_stores", ctypes.c_uint8), ("save_unders", ctypes.c_uint8),
                ("root_depth", ctypes.c_uint8), ("allowed_depths_len", ctypes.c_uint8)]


class _ImageReply(ctypes.Structure):  # xcb_get_image_reply_t
    _fields_ = [("response_type", ctypes.c_uint8), ("depth", ctypes.c_uint8),
                ("sequence", ctypes.c_uint16), ("length", ctypes.c_uint32),
                ("visual", ctypes.c_uint32)]


_xcb.xcb_connect.restype = ctypes.c_void_p
_xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
_xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
_xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
_xcb.xcb_get_setup.restype = ctypes.c_void_p
_xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
_xcb.xcb_setup_roots_iterator.restype = _ScreenIterator
_xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
_xcb.xcb_get_image.restype = _Cookie
_xcb.xcb_get_image.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16,
                               ctypes.c_int16, ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32]
_xcb.xcb_get_image_reply.restype = ctypes.POINTER(_ImageReply)
_xcb.xcb_get_image_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.POINTER(ctypes.c_void_p)]
_xcb.xcb_get_image_data.restype = ctypes.c_void_p
_xcb.xcb_get_image_data.argtypes = [ctypes.POINTER(_ImageReply)]
_xcb.xcb_get_image_data_length.restype = ctypes.c_int
_xcb.xcb_get_image_data_length.argtypes = [ctypes.POINTER(_ImageReply)]
_libc.free.argtypes = [ctypes.c_void_p]


class CaptureError(Exception):
    pass


class Screen:
    """One connection to a display, whose root window it takes pictures of."""

    def __init__(self, display):
        self._conn = _xcb.xcb_connect(display.encode(), None)
        if _xcb.xcb_connection_has_error(self._conn):
            _xcb.xcb_disconnect(self._conn)
            self._conn = None
            raise CaptureError("no connection to the display %s" % display)
        setup = _xcb.xcb_get_setup(self._conn)
        screen = _Screen.from_address(_xcb.xcb_setup_roots_iterator(setup).data)
        if ctypes.c_uint8.from_address(setup + _IMAGE_BYTE_ORDER).value != _LSB_FIRST:
            self.close()
            raise CaptureError("the display sends its pixels most significant byte first")
        if screen.root_depth != 24:
            self.close()
            raise CaptureError("the display has depth %d, not 24" % screen.root_depth)
        self._root = screen.root
        self.size = (screen.width_in_pixels, screen.height_in_pixels)

    def picture(self):
        """The whole screen as an RGB image."""
        if self._conn is None or _xcb.xcb_connection_has_error(self._conn):
            raise CaptureError("the connection to the display is gone")
        width, height = self.size
        cookie = _xcb.xcb_get_image(self._conn, _ZPIXMAP, self._root, 0, 0, width, height,
                                    0xFFFFFFFF)
        error = ctypes.c_void_p()
        reply = _xcb.xcb_get_image_reply(self._conn, cookie, ctypes.byref(error))
        if error.value:
            _libc.free(error)
        if not reply:
            raise CaptureError("the display gave no picture")
        try:
            length = _xcb.xcb_get_image_data_length(reply)
            if length != width * height * 4:
                raise CaptureError("a picture of %d bytes, not 4 to a pixel" % length)
            data = ctypes.string_at(_xcb.xcb_get_image_data(reply), length)
        finally:
            _libc.free(ctypes.cast(reply, ctypes.c_void_p))
        # Depth 24 in 32-bit pixels, least significant byte first: blue, green, red, unused.
        return Image.frombuffer("RGB", self.size, data, "raw", "BGRX", 0, 1)

    def close(self):
        if self._conn is not None:
            _xcb.xcb_disconnect(self._conn)
            self._conn = None
