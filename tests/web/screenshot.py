"""Takes a picture of the result screen for 145 MHz and 5 elements in headless chromium.
  screenshot.py OUT.png"""

import shutil
import sys

from page_session import Keys, PageSession, SiteServer, start_browser


def main(out):
    server = SiteServer()
    driver = start_browser()
    try:
        driver.set_window_size(800, 600)
        s = PageSession(server, driver)
        s.type("145", Keys.ENTER, "5", Keys.ENTER)
        diff = s.wait_for_screen("result_145mhz_5")
        if diff:
            raise SystemExit("the result screen did not come: %s" % diff[:3])
        driver.find_element("id", "screen").screenshot(out)
    finally:
        driver.quit()
        server.close()
        shutil.rmtree(driver.profile_dir, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1])
