// What the output shows as: the program writes its own texts (the box, the degree sign, the
// usage text) in code page 437, as the DOS program did, and echoes comment lines as the file
// has them, in whatever code page that is. So each line shows as UTF-8 where it is valid
// UTF-8 (a comment from a file of today), and as code page 437 otherwise (the program's own
// lines, and comments from a DOS file).
var TARVEK_CP437_UPPER =
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
    '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

var tarvekStrictUtf8 = new TextDecoder('utf-8', {fatal: true});

// The characters of one line of bytes (without its newline or with it).
function tarvekLineText(bytes) {
    var ascii = true;
    for (var i = 0; i < bytes.length; ++i) {
        if (bytes[i] >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        try {
            return tarvekStrictUtf8.decode(bytes);
        } catch (notUtf8) {
            // Code page 437, below.
        }
    }
    var text = '';
    for (var j = 0; j < bytes.length; j += 8192) {
        var piece = bytes.subarray(j, j + 8192);
        var chars = new Array(piece.length);
        for (var k = 0; k < piece.length; ++k) {
            var byte = piece[k];
            chars[k] = byte < 0x80 ? String.fromCharCode(byte) : TARVEK_CP437_UPPER[byte - 0x80];
        }
        text += chars.join('');
    }
    return text;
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
