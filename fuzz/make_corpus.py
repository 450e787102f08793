#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/):
valid inputs of each reader, taken from the tests' stand-ins and writers
where they have them. Run it again after a change of a format:
    python3 fuzz/make_corpus.py
"""
import base64
import hashlib
import hmac
import io
import json
import os
import shutil
import sqlite3
import struct
import sys
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
import dropboxstandin  # noqa: E402  (its account and space replies)

from cryptography.hazmat.primitives.ciphers.aead import AESGCM  # noqa: E402

MARKER = b"# pryx: from here on a name without [host]:port means port 22"


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def png(width=2, height=2):
    raw = b"".join(b"\0" + b"\xff\x00\x00" * width for _ in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def wav(samples=8, rate=48000, bits=16, channels=1):
    data = bytes(samples * channels * bits // 8)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def pia(image, audio):
    # The library's layout: magic, version 1, the two lengths, the blocks.
    return b"PRYXPIA\0" + struct.pack("<IQQ", 1, len(image), len(audio)) + image + audio


def replies():
    # The web service stand-in's replies (standin.py).
    put("reply_json", "create", json.dumps({"id": "f0001", "alternateLink": "https://127.0.0.1:4443/s/f0001",
                                           "selfLink": ""}))
    put("reply_json", "about", json.dumps({
        "quotaBytesTotal": 1073741824, "quotaBytesUsed": 1048576,
        "maxUploadSizes": [{"type": "*", "size": "104857600"}],
        "user": {"displayName": "Test User", "emailAddress": "user@example.com",
                 "isAuthenticatedUser": "true", "picture": {"url": "https://127.0.0.1/a.png"}}}))
    put("reply_json", "about-exponent", '{"quotaBytesTotal":1.5e12,"quotaBytesUsed":"2048"}')
    # The update host's feeds (as the updater's tests write them) and the
    # account's XML reply.
    put("reply_xml", "feed", '<server><update error="0"><version critical="0" license="0">2.0</version>'
        '<link>https://127.0.0.1:4443/files/update.zip</link><md5>0123456789abcdef0123456789abcdef</md5>'
        '</update></server>')
    put("reply_xml", "feed-critical", '<?xml version="1.0"?><server version="7" session="s1"><update>'
        '<version critical="true" license="1">3.0.48.1</version><link>L</link><md5>M</md5></update></server>')
    put("reply_xml", "history", '<server version="7" session="s1"><getHistory><url>a</url><url>b</url>'
        '<other/></getHistory></server>')
    put("reply_xml", "response", '<response><user><name>Ann</name><email>a@b.c</email><avatar>u</avatar>'
        '</user><disk quota="1073741824" usage="300" max_post_size="1048576"/><other/></response>')
    # The Dropbox stand-in's replies (dropboxstandin.py).
    put("dropbox_replies", "token", json.dumps({"access_token": "token-1", "token_type": "bearer",
                                               "account_id": "dbid:standin", "uid": "1"}))
    put("dropbox_replies", "account", json.dumps(dropboxstandin.ACCOUNT, ensure_ascii=False))
    put("dropbox_replies", "space", json.dumps(dropboxstandin.SPACE))
    put("dropbox_replies", "upload", json.dumps({"name": "a.png", "path_lower": "/a.png", "path_display": "/a.png",
                                                "id": "id:1", "size": 3}))
    put("dropbox_replies", "share", json.dumps({"url": "https://www.dropbox.com/s/a.png", "path": "/a.png"}))


def listeners():
    # The first byte is the size of the pieces the request arrives in (0: whole).
    login = b"GET /?code=4%2F0Ab-code&scope=email HTTP/1.1\r\nHost: 127.0.0.1:62000\r\nAccept: */*\r\n\r\n"
    put("login_listener", "code", b"\0" + login)
    put("login_listener", "code-pieces", b"\x07" + login)
    put("login_listener", "favicon", b"\0GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:62000\r\n\r\n")
    dropbox = b"GET /?code=c0de&state=abcdefghijklmnopqrstuvwxyz012345 HTTP/1.1\r\nHost: 127.0.0.1:6609\r\n\r\n"
    put("dropbox_listener", "code", b"\0" + dropbox)
    put("dropbox_listener", "code-pieces", b"\x05" + dropbox)
    put("dropbox_listener", "denied", b"\0GET /?error=access_denied&state=x HTTP/1.1\r\n\r\n")


def single_instance():
    # Messages as SingleApplication::message() writes them, ended by a NUL.
    put("single_instance", "running-again", b"\0running_again\0")
    put("single_instance", "upload", b"\0/usr/bin/pryx;/tmp/a.png;/tmp/b\\;c.png\0")
    put("single_instance", "zip", b"\x03/usr/bin/pryx;-z;/tmp/a.png;/tmp/d\0")
    put("single_instance", "open", b"\0/usr/bin/pryx;-o;/tmp/x.pia\0")
    put("single_instance", "screen", b"\0/usr/bin/pryx;-fullscreen\0")
    put("single_instance", "options", b"\0/usr/bin/pryx;-beta;a.example;b.example;--;-file\\\\name\0")


def pia_files():
    put("pia", "wav", pia(png(), wav()))
    put("pia", "raw", pia(png(3, 1), bytes(64)))
    put("pia", "empty-audio", pia(png(), b""))
    put("pia", "wav-8bit-stereo", pia(png(1, 1), wav(samples=5, rate=8000, bits=8, channels=2)))


def registry():
    put("registry", "plain", "[Pryx]\nlanguage=ru\ncid=5f0c3a52-8c1e-4d43-9a43-1f2f9a1e0b7d\n")
    put("registry", "former", "[HKEY_CURRENT_USER]\nSoftware\\Pryx\\language=en\n"
        "Software\\Pryx\\cid=1\n[Other]\nkey=\"quoted, value\"\n")


def settings_store():
    folder = tempfile.mkdtemp()
    try:
        path = os.path.join(folder, "settings.db")
        db = sqlite3.connect(path)
        db.execute('CREATE TABLE "Settings" ("name" VARCHAR PRIMARY KEY  NOT NULL , "value" TEXT)')
        rows = [("language", "ru"), ("ftp_password", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"),
                ("qualityImage", "1"), ("username", "Ann")]
        db.executemany("INSERT INTO Settings (name, value) VALUES (?, ?)", rows)
        db.commit()
        db.close()
        with open(path, "rb") as f:
            whole = f.read()
        put("settings_store", "valid", whole)
        put("settings_store", "truncated", whole[:len(whole) - 1024] if len(whole) > 2048 else whole[:100])
        put("settings_store", "no-table", whole[:100] + bytes(len(whole) - 100))
        put("settings_store", "empty", b"")
    finally:
        shutil.rmtree(folder)


def cipher():
    # The stored form: Base64 of IV | ciphertext | tag, under the fuzz target's
    # raw key and under the SHA-256 of its pass phrase.
    iv = bytes(range(12))
    raw = AESGCM(b"\x5a" * 32).encrypt(iv, "пароль".encode(), None)
    put("cipher", "raw-key", base64.b64encode(iv + raw))
    phrase = hashlib.sha256("pass phrase".encode()).digest()
    put("cipher", "pass-phrase", base64.b64encode(iv + AESGCM(phrase).encrypt(iv, b"secret", None)))
    put("cipher", "plain", b"not encrypted")


def known_hosts():
    key = struct.pack(">I", 11) + b"ssh-ed25519" + struct.pack(">I", 32) + b"\x11" * 32
    line = b"ssh-ed25519 " + base64.b64encode(key)
    salt = bytes(range(20))
    hashed = b"|1|" + base64.b64encode(salt) + b"|" + base64.b64encode(
        hmac.new(salt, b"[127.0.0.1]:2222", hashlib.sha1).digest())
    put("known_hosts", "plain", b"example.org " + line + b"\n")
    put("known_hosts", "ports", MARKER + b"\n[127.0.0.1]:2222," + b"example.org " + line + b"\n")
    put("known_hosts", "hashed", hashed + b" " + line + b"\n# comment\n")
    put("known_hosts", "revoked", b"@revoked 127.0.0.1 " + line + b"\n@cert-authority * " + line + b"\n")


def update_archive():
    def archive(name, entries):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
            for entry, data, mode in entries:
                info = zipfile.ZipInfo(entry)
                info.external_attr = mode << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, data)
        put("update_archive", name, buf.getvalue())
    # As the updater's tests pack an update: the program, a folder, a link.
    archive("program", [("pryx", b"#!/bin/sh\necho updated\n", 0o100755),
                        ("lib/", b"", 0o040755),
                        ("lib/data.txt", b"data " * 20, 0o100644),
                        ("lib/link", b"data.txt", 0o120777)])
    archive("dot", [("./", b"", 0o040755), ("./a", b"a", 0o100644)])


def main():
    shutil.rmtree(os.path.join(HERE, "corpus"), ignore_errors=True)
    for make in (replies, listeners, single_instance, pia_files, registry, settings_store, cipher,
                 known_hosts, update_archive):
        make()


if __name__ == "__main__":
    main()
