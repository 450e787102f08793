"""Ends a helper server of the tests with the test that started it, even
when the test crashed (its parent process changes then)."""
import os
import threading
import time


def _watch(parent):
    while True:
        time.sleep(0.5)
        if os.getppid() != parent:
            os._exit(0)


def start():
    threading.Thread(target=_watch, args=(os.getppid(),), daemon=True).start()
