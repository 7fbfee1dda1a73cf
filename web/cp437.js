// What the output shows as: the program writes its own texts (the box, the degree sign, the
// usage text) in code page 437, as the DOS program did, and echoes comment lines as the file
// has them, in whatever code page that is. So each line shows as UTF-8 where it is valid
// UTF-8 (a comment from a file of today), and as code page 437 otherwise (the program's own
// lines, and comments from a DOS file).
var TARVEK_CP437_UPPER =
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
    '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

var tarvekStrictUtf8 = new TextDecoder('utf-8', {fatal: true});
var tarvekUtf8 = new TextDecoder('utf-8');
var tarvekUtf16 = new TextDecoder('utf-16le');
// Each byte's character in code page 437, as a UTF-16 code unit (all lie in the first plane).
var TARVEK_CP437_UNITS = (function () {
    var units = new Uint16Array(256);
    for (var byte = 0; byte < 256; ++byte) {
        units[byte] = byte < 0x80 ? byte : TARVEK_CP437_UPPER.charCodeAt(byte - 0x80);
    }
    return units;
})();

// Whether the bytes hold the UTF-8 of U+FFFD, the character a decoder puts for a bad byte.
function tarvekHasReplacement(bytes) {
    for (var i = bytes.indexOf(0xef); i >= 0 && i + 2 < bytes.length; i = bytes.indexOf(0xef, i + 1)) {
        if (bytes[i + 1] === 0xbf && bytes[i + 2] === 0xbd) {
            return true;
        }
    }
    return false;
}

// The characters of one line of bytes (without its newline or with it). A line is valid UTF-8
// when the decoder puts no U+FFFD for it, or puts only those the line holds itself, as a
// decoder that refuses a bad byte shows; no exception is thrown for the many lines that are
// code page 437, such as each result line with its degree sign.
function tarvekLineText(bytes) {
    var text = tarvekUtf8.decode(bytes);
    if (text.indexOf('\ufffd') < 0) {
        return text;
    }
    if (tarvekHasReplacement(bytes)) {
        try {
            return tarvekStrictUtf8.decode(bytes);
        } catch (notUtf8) {
            // Code page 437, below.
        }
    }
    var units = new Uint16Array(bytes.length);
    for (var i = 0; i < bytes.length; ++i) {
        units[i] = TARVEK_CP437_UNITS[bytes[i]];
    }
    return tarvekUtf16.decode(units);
}

// Turns a stream of byte blocks into lines of text: push(bytes) gives the text of the lines
// the block completes, end() that of the rest.
function TarvekLineDecoder() {
    this.rest = new Uint8Array(0);
}
TarvekLineDecoder.prototype.push = function (bytes) {
    var last = bytes.lastIndexOf(10);
    if (last < 0) {
        this.rest = tarvekJoin([this.rest, bytes]);
        return '';
    }
    var lines = tarvekJoin([this.rest, bytes.subarray(0, last + 1)]);
    this.rest = bytes.slice(last + 1);
    var text = '';
    var start = 0;
    for (var i = lines.indexOf(10); i >= 0; i = lines.indexOf(10, start)) {
        text += tarvekLineText(lines.subarray(start, i + 1));
        start = i + 1;
    }
    return text;
};
TarvekLineDecoder.prototype.end = function () {
    var text = tarvekLineText(this.rest);
    this.rest = new Uint8Array(0);
    return text;
};

// The blocks as one Uint8Array.
function tarvekJoin(blocks) {
    var size = 0;
    blocks.forEach(function (block) {
        size += block.length;
    });
    var all = new Uint8Array(size);
    var at = 0;
    blocks.forEach(function (block) {
        all.set(block, at);
        at += block.length;
    });
    return all;
}

// Whether bytes[start, end) are valid UTF-8, as a decoder that refuses a bad byte takes them:
// no overlong form, no surrogate, nothing past U+10FFFF.
function tarvekValidUtf8(bytes, start, end) {
    for (var i = start; i < end;) {
        var lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        var more = lead >= 0xc2 && lead <= 0xdf ? 1 : lead >= 0xe0 && lead <= 0xef ? 2 :
            lead >= 0xf0 && lead <= 0xf4 ? 3 : 0;
        if (more === 0 || i + more >= end) {
            return false;
        }
        for (var k = 1; k <= more; ++k) {
            if ((bytes[i + k] & 0xc0) !== 0x80) {
                return false;
            }
        }
        var second = bytes[i + 1];
        if ((lead === 0xe0 && second < 0xa0) || (lead === 0xed && second > 0x9f) ||
            (lead === 0xf0 && second < 0x90) || (lead === 0xf4 && second > 0x8f)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

// Each code page 437 byte's character as UTF-8.
var TARVEK_CP437_UTF8 = (function () {
    var encoder = new TextEncoder();
    var table = [];
    for (var byte = 0; byte < 256; ++byte) {
        table.push(encoder.encode(String.fromCharCode(TARVEK_CP437_UNITS[byte])));
    }
    return table;
})();

// The output's bytes turned into the UTF-8 of the lines as the page shows them (each line as
// tarvekLineText reads it, without the terminal's bell), byte for byte with no text between:
// push(bytes) gives the bytes of the lines the block completes, end() those of the rest.
function TarvekUtf8Converter() {
    this.rest = new Uint8Array(0);
}
TarvekUtf8Converter.prototype.convert = function (bytes) {
    var out = new Uint8Array(3 * bytes.length);
    var used = 0;
    var start = 0;
    while (start < bytes.length) {
        var newline = bytes.indexOf(10, start);
        var end = newline < 0 ? bytes.length : newline + 1;
        var from = start;
        var utf8 = tarvekValidUtf8(bytes, start, end);
        // A decoder drops a byte order mark at the start of what it decodes, each line here.
        if (utf8 && end - start >= 3 && bytes[start] === 0xef && bytes[start + 1] === 0xbb &&
            bytes[start + 2] === 0xbf) {
            from += 3;
        }
        for (var i = from; i < end; ++i) {
            var byte = bytes[i];
            if (byte === 7) {
                continue;
            }
            if (byte < 0x80 || utf8) {
                out[used++] = byte;
            } else {
                var encoded = TARVEK_CP437_UTF8[byte];
                for (var k = 0; k < encoded.length; ++k) {
                    out[used++] = encoded[k];
                }
            }
        }
        start = end;
    }
    return out.subarray(0, used);
};
TarvekUtf8Converter.prototype.push = function (bytes) {
    var last = bytes.lastIndexOf(10);
    if (last < 0) {
        this.rest = tarvekJoin([this.rest, bytes]);
        return new Uint8Array(0);
    }
    var lines = this.rest.length ? tarvekJoin([this.rest, bytes.subarray(0, last + 1)]) :
        bytes.subarray(0, last + 1);
    this.rest = bytes.slice(last + 1);
    return this.convert(lines);
};
TarvekUtf8Converter.prototype.end = function () {
    var text = this.convert(this.rest);
    this.rest = new Uint8Array(0);
    return text;
};
