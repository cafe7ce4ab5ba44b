import QtQuick

// Swatch of the monochrome preset: a circle, black on the left and white on the right, with a
// 1 px black outline just inside its edge. Painted once; the picture never changes.
Canvas {
    id: painter

    onPaint: {
        const ctx = getContext("2d")
        const w = width
        const h = height
        const cx = w / 2
        const cy = h / 2
        const r = w / 2
        ctx.reset()

        ctx.save()
        ctx.beginPath()
        ctx.arc(cx, cy, r, 0, 2 * Math.PI)
        ctx.clip()
        ctx.fillStyle = "black"
        ctx.fillRect(0, 0, w / 2, h)
        ctx.fillStyle = "white"
        ctx.fillRect(w / 2, 0, w / 2, h)
        ctx.restore()

        ctx.beginPath()
        ctx.arc(cx, cy, r - 0.5, 0, 2 * Math.PI)
        ctx.lineWidth = 1.0
        ctx.strokeStyle = "black"
        ctx.stroke()
    }
}
